#pragma once

// The fraction p/q closest to b/a with p at most 1023 and q at most 65535, found by a bounded walk
// of the Stern-Brocot tree from 1/1 (ties keep the earlier fraction): p goes to num, q - p to rest.
void bestRationalApprox(double a, double b, unsigned int* num, int* rest);

// As bestRationalApprox, but 1/1 (num 1, rest 0) when a or b is not positive.
void rationalApproxChecked(double a, double b, unsigned int* num, int* rest);
