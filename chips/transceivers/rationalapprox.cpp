/*
 * Approximates b/a by a fraction from the Stern-Brocot tree, kept to numerator 1023 and
 * denominator 65535, and reports p and q - p. The checked variant turns non-positive input into
 * 1/1 first.
 */
#include "rationalapprox.h"

#include <cmath>

namespace {
constexpr long long kMaxNum = 1023;
constexpr long long kMaxDen = 65535;
}

void bestRationalApprox(double a, double b, unsigned int* num, int* rest)
{
    const double x = b / a;
    long long bestP = 1;
    long long bestQ = 1;
    double bestError = std::fabs(x - 1.0);
    // The bounds start at 0/1 and 1/0, so every mediant lies between them. Example x = 0.4: 1/1 is
    // high and the next is 1/2, still high, then 1/3, which is low, then 2/5, which hits x exactly
    // and stops: num 2, rest 3.
    long long lowP = 0, lowQ = 1, highP = 1, highQ = 0;
    long long p = 1, q = 1;
    // Every step raises a numerator or a denominator, so the walk ends within 1023 + 65535 steps.
    for (;;) {
        const double r = static_cast<double>(p) / static_cast<double>(q);
        const double e = std::fabs(r - x);
        if (e < bestError) {
            bestError = e;
            bestP = p;
            bestQ = q;
        }
        if (x > r) {
            lowP = p;
            lowQ = q;
        } else if (x < r) {
            highP = p;
            highQ = q;
        } else {
            break;
        }
        const long long nextP = lowP + highP;
        const long long nextQ = lowQ + highQ;
        // The walk stops before a mediant would pass either limit; the closest fraction seen so
        // far is kept.
        if (nextP > kMaxNum || nextQ > kMaxDen)
            break;
        p = nextP;
        q = nextQ;
    }
    *num = static_cast<unsigned int>(bestP);
    *rest = static_cast<int>(bestQ - bestP);
}

void rationalApproxChecked(double a, double b, unsigned int* num, int* rest)
{
    // Negated comparisons, so a NaN also takes the 1/1 fallback.
    if (!(a > 0.0) || !(b > 0.0)) {
        *num = 1;
        *rest = 0;
        return;
    }
    bestRationalApprox(a, b, num, rest);
}
