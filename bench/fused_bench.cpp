// The fused routines against their members run one after the other, side by side in one run:
// SHA-224 with SHA-256, SHA-384 with SHA-512, the four SHA-3 sizes, and two SHA-3 sizes. Both
// sides read the same buffer in memory in 1 MiB pieces, as the one-pass job hands them out;
// the members apart go through the single units with the routines this CPU gets. At the end a
// table gives fused/apart (lower is better) next to the target.
//
//   fused_bench [--mib=N] [--no-avx512] [google benchmark flags]
//
// --no-avx512 limits the engine to what a CPU without AVX-512 has, so that the AVX2 forms run
// against the single routines such a CPU gets.
// Timed by this thread's CPU time, so that other work on the machine counts as little as it
// can. By default every benchmark runs as 5 randomly interleaved repetitions and the table
// takes the fastest, since such work only ever slows a run down.
#include "digest/arch/x86/x86_routines.h"
#include "digest/dispatch.h"
#include "digest/fused.h"
#include "digest/registry.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64)

namespace {

constexpr size_t PIECE = size_t{1} << 20;
size_t g_size = size_t{64} << 20;

const std::vector<uint8_t>& buffer() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(g_size);
        std::mt19937_64 rng(42);
        for (size_t i = 0; i + 8 <= b.size(); i += 8) {
            const uint64_t v = rng();
            std::memcpy(b.data() + i, &v, 8);
        }
        return b;
    }();
    return bytes;
}

// Feeds the whole buffer to `update` in 1 MiB pieces.
template <typename Update> void feed(Update update) {
    const uint8_t* bytes = buffer().data();
    for (size_t at = 0; at < g_size; at += PIECE) {
        update(bytes + at, std::min(PIECE, g_size - at));
    }
}

// ---- Groups -------------------------------------------------------------------------------

struct Group {
    const char* name;
    const char* kernel;
    uint32_t required;
    double target; // fused/apart wanted
    void (*fused)();
    void (*apart)();
};

// MD5 and SHA-1 at the level of their block routines (1 MiB pieces are whole blocks).
void md5_sha1_apart() {
    uint32_t md5[4] = {}, sha1[5] = {};
    feed([&](const uint8_t* p, size_t n) { md5_blocks_bmi1(md5, p, n / 64); });
    feed([&](const uint8_t* p, size_t n) {
        sha1_blocks_shani(sha1, const_cast<uint8_t*>(p), n / 64, nullptr); // reads only
    });
    benchmark::DoNotOptimize(md5[0] + sha1[0]);
}

void md5_sha1_fused() {
    uint32_t md5[4] = {}, sha1[5] = {};
    feed([&](const uint8_t* p, size_t n) { md5sha1_blocks_shani(md5, sha1, p, n / 64); });
    benchmark::DoNotOptimize(md5[0] + sha1[0]);
}

void sha2_256_apart() {
    uint8_t out[32];
    for (const int bits : {224, 256}) {
        Sha256State s;
        bits == 224 ? sha224_init(&s) : sha256_init(&s);
        feed([&](const uint8_t* p, size_t n) { sha256_update(&s, p, n); });
        sha256_final(&s, out);
        benchmark::DoNotOptimize(out[0]);
    }
}

void sha2_256_fused() {
    FusedSha256Pair pair;
    fused_sha256_pair_init(&pair, sha256x2_blocks_shani);
    feed([&](const uint8_t* p, size_t n) { fused_sha256_pair_update(&pair, p, n); });
    uint8_t a[28], b[32];
    fused_sha256_pair_final(&pair, a, b);
    benchmark::DoNotOptimize(a[0] + b[0]);
}

void sha2_512_apart() {
    uint8_t out[64];
    for (const int bits : {384, 512}) {
        Sha512State s;
        bits == 384 ? sha384_init(&s) : sha512_init(&s);
        feed([&](const uint8_t* p, size_t n) { sha512_update(&s, p, n); });
        sha512_final(&s, out);
        benchmark::DoNotOptimize(out[0]);
    }
}

template <Sha512x2BlocksFn Fn> void sha2_512_fused() {
    FusedSha512Pair pair;
    fused_sha512_pair_init(&pair, Fn);
    feed([&](const uint8_t* p, size_t n) { fused_sha512_pair_update(&pair, p, n); });
    uint8_t a[48], b[64];
    fused_sha512_pair_final(&pair, a, b);
    benchmark::DoNotOptimize(a[0] + b[0]);
}

constexpr uint32_t SHA3_ALL[] = {224, 256, 384, 512};
constexpr uint32_t SHA3_TWO[] = {256, 224};

template <const auto& Bits> void sha3_apart() {
    uint8_t out[64];
    for (const uint32_t bits : Bits) {
        Sha3State s;
        sha3_init(&s, bits);
        feed([&](const uint8_t* p, size_t n) { sha3_update(&s, p, n); });
        sha3_final(&s, out);
        benchmark::DoNotOptimize(out[0]);
    }
}

template <const auto& Bits, KeccakMultiAbsorbFn Fn, uint32_t Lanes> void sha3_fused() {
    FusedSha3 f;
    fused_sha3_init(&f, Bits, static_cast<uint32_t>(std::size(Bits)), Fn, Lanes);
    feed([&](const uint8_t* p, size_t n) { fused_sha3_update(&f, p, n); });
    uint8_t out[64];
    for (uint32_t j = 0; j < std::size(Bits); ++j) {
        fused_sha3_final(&f, j, out);
        benchmark::DoNotOptimize(out[0]);
    }
}

const Group GROUPS[] = {
    {"MD5+SHA-1", "md5sha1 shani", MD5SHA1_SHANI_FEATURES, 1.0, md5_sha1_fused, md5_sha1_apart},
    {"SHA-224+256", "sha256x2 shani", SHA256X2_SHANI_FEATURES, 0.6, sha2_256_fused, sha2_256_apart},
    {"SHA-384+512", "sha512x2 avx512", SHA512X2_AVX512_FEATURES, 0.7,
     sha2_512_fused<sha512x2_blocks_avx512>, sha2_512_apart},
    {"SHA-384+512", "sha512x2 avx2", SHA512X2_AVX2_FEATURES, 0.7,
     sha2_512_fused<sha512x2_blocks_avx2>, sha2_512_apart},
    {"SHA3 x4", "keccakx4 avx512vl", KECCAK_MULTI_AVX512VL_FEATURES, 0.6,
     sha3_fused<SHA3_ALL, keccakx4_absorb_avx512vl, 4>, sha3_apart<SHA3_ALL>},
    {"SHA3 x4", "keccakx4 avx2", KECCAK_MULTI_AVX2_FEATURES, 0.6,
     sha3_fused<SHA3_ALL, keccakx4_absorb_avx2, 4>, sha3_apart<SHA3_ALL>},
    {"SHA3-256+224", "keccakx2 avx512vl", KECCAK_MULTI_AVX512VL_FEATURES, 0.6,
     sha3_fused<SHA3_TWO, keccakx2_absorb_avx512vl, 2>, sha3_apart<SHA3_TWO>},
    {"SHA3-256+224", "keccakx2 avx2", KECCAK_MULTI_AVX2_FEATURES, 0.6,
     sha3_fused<SHA3_TWO, keccakx2_absorb_avx2, 2>, sha3_apart<SHA3_TWO>},
    {"SHA3-256+224", "keccakx4 avx512vl", KECCAK_MULTI_AVX512VL_FEATURES, 0.6,
     sha3_fused<SHA3_TWO, keccakx4_absorb_avx512vl, 4>, sha3_apart<SHA3_TWO>},
};

std::string key(const Group& g, const char* side) {
    return std::string(side) + "/" + g.name + "/" + g.kernel;
}

void bm_run(benchmark::State& state, void (*run)()) {
    buffer();
    for (auto _ : state) {
        run();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_size));
}

// Passes everything to the console and keeps the fastest repetition of each benchmark.
class BestReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> seconds;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const double s = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            auto [it, fresh] = seconds.emplace(run.run_name.function_name, s);
            if (!fresh && s < it->second)
                it->second = s;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

std::string cpu_model() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    }
    return "unknown";
}

} // namespace

int main(int argc, char** argv) {
    char repetitions[] = "--benchmark_repetitions=5";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=false";
    std::vector<char*> rest{argv[0], repetitions, interleave, aggregates};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-avx512") == 0) {
            cpu_features_limit(cpu_features() & ~(CPU_AVX512F | CPU_AVX512VL | CPU_AVX512BW));
        } else if (std::strncmp(argv[i], "--mib=", 6) == 0) {
            g_size = static_cast<size_t>(std::atoll(argv[i] + 6)) << 20;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int rest_count = static_cast<int>(rest.size());
    rest.push_back(nullptr);

    register_all_digests();

    benchmark::Initialize(&rest_count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data()))
        return 1;

    for (const Group& g : GROUPS) {
        if ((cpu_features() & g.required) != g.required) {
            std::printf("%s (%s): skipped, this CPU lacks its instructions\n", g.name, g.kernel);
            continue;
        }
        benchmark::RegisterBenchmark(key(g, "fused").c_str(), bm_run, g.fused)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(key(g, "apart").c_str(), bm_run, g.apart)
            ->Unit(benchmark::kMillisecond);
    }
    BestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nCPU: %s\n%zu MiB in memory, 1 MiB pieces, CPU time, best of the repetitions\n",
                cpu_model().c_str(), g_size >> 20);
    std::printf("single routines: md5 %s, sha1 %s, sha256 %s, sha512 %s, keccak %s\n",
                digest_kernel_name(DIGEST_MD5, 128), digest_kernel_name(DIGEST_SHA1, 160),
                digest_kernel_name(DIGEST_SHA2, 256), digest_kernel_name(DIGEST_SHA2, 512),
                digest_kernel_name(DIGEST_SHA3, 256));
    std::printf("%-13s %-18s %10s %10s %7s %7s\n", "group", "fused routine", "fused MB/s",
                "apart MB/s", "ratio", "target");
    for (const Group& g : GROUPS) {
        const auto fused = reporter.seconds.find(key(g, "fused"));
        const auto apart = reporter.seconds.find(key(g, "apart"));
        if (fused == reporter.seconds.end() || apart == reporter.seconds.end())
            continue;
        const double ratio = fused->second / apart->second;
        std::printf("%-13s %-18s %10.0f %10.0f %6.2fx %6.2fx%s\n", g.name, g.kernel,
                    g_size / fused->second / 1e6, g_size / apart->second / 1e6, ratio, g.target,
                    ratio <= g.target ? "" : "  (above)");
    }
    return 0;
}

#else

int main() {
    std::printf("the fused routines exist for x86-64 only\n");
    return 0;
}

#endif
