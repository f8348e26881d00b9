// The package check against hostile and honest packages: how long an unsigned 4 MB archive that
// claims 4 GB of zeros takes to be refused, and how many bytes were inflated for it, beside the
// time a signed package of real content takes to be accepted.
#include "packagebuilder.h"
#include "packageverifier.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

QByteArray publicKey, secretKey;

void BM_RefuseUnsignedZipBomb(benchmark::State& state)
{
    const quint64 zeros = 4000000000ull;
    PackageBuilder bomb;
    bomb.zeros(QStringLiteral("top/zeros"), zeros, zeros);
    const QByteArray zip = bomb.zip();
    PackageVerifier verifier(publicKey);
    for (auto _ : state) {
        const bool accepted = verifier.verify(zip);
        benchmark::DoNotOptimize(accepted);
        if (accepted)
            state.SkipWithError("the bomb was accepted");
    }
    state.counters["archive_MB"] = zip.size() / 1048576.0;
    state.counters["claimed_GB"] = zeros / 1e9;
    state.counters["inflated_bytes"] = double(verifier.inflatedBytes());
}

// Signed, but its manifest lists the entry at 10 bytes while the directory claims 4 GB.
void BM_RefuseSignedSizeMismatch(benchmark::State& state)
{
    const quint64 zeros = 4000000000ull;
    PackageBuilder bomb;
    bomb.zeros(QStringLiteral("top/zeros"), zeros, zeros);
    const QByteArray manifest =
        "ZAVIX-PACKAGE-MANIFEST 1\n" +
        PackageBuilder::manifestLine(QStringLiteral("top/zeros"), QByteArray(10, '\0'));
    const QByteArray zip = bomb.zipWithManifest(manifest, secretKey);
    PackageVerifier verifier(publicKey);
    for (auto _ : state) {
        const bool accepted = verifier.verify(zip);
        benchmark::DoNotOptimize(accepted);
        if (accepted)
            state.SkipWithError("the mismatch was accepted");
    }
    state.counters["inflated_bytes"] = double(verifier.inflatedBytes());
}

// For scale: a signed package of 64 MB of incompressible content, accepted.
void BM_AcceptSignedPackage(benchmark::State& state)
{
    QByteArray content(64 << 20, '\0');
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(content.data()), content.size() / 4);
    PackageBuilder package;
    package.file(QStringLiteral("top/data/blob.bin"), content);
    const QByteArray zip = package.signedZip(secretKey);
    PackageVerifier verifier(publicKey);
    for (auto _ : state) {
        const bool accepted = verifier.verify(zip);
        benchmark::DoNotOptimize(accepted);
        if (!accepted)
            state.SkipWithError("the package was refused");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * content.size());
}

} // namespace

BENCHMARK(BM_RefuseUnsignedZipBomb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseSignedSizeMismatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AcceptSignedPackage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PackageBuilder::keyPair(publicKey, secretKey);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
