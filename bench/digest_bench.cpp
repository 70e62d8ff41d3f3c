// Throughput of every digest next to its reference implementation in the same run: OpenSSL's
// EVP digests and zlib's crc32. Two shapes: one 1 MiB buffer in memory, through the plugin
// interface, and digest_file over a 256 MiB file in the page cache against the reference
// reading the same file with read() in 1 MiB pieces. At the end a table gives ours/reference.
//
//   digest_bench [--portable] [--file-mib=N] [--kernels] [google benchmark flags]
//
// By default every benchmark runs as 5 randomly interleaved repetitions and the table takes the
// medians; --benchmark_repetitions=1 gives a quick single pass.
// --portable limits the engine to its portable routines, so the gain of the CPU-specific
// routines shows against a plain run. --file-mib=0 skips the file benchmarks. --kernels adds
// each row of the kernel table this CPU can run, called directly over the 1 MiB buffer, and a
// table of its ns per byte beside the costs the row carries (the source of those costs).
#include "digest/dispatch.h"
#include "digest/registry.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// ---- The eleven digests -------------------------------------------------------------------

struct Digest {
    const char* name;
    DigestAlgorithm algorithm;
    int32_t bits;
    const EVP_MD* (*reference)(); // nullptr: zlib's crc32
    double target;                // ours/reference wanted over 1 MiB buffers
    double file_target;           // the same through digest_file
};

const Digest DIGESTS[] = {
    {"CRC-32", DIGEST_CRC32, 32, nullptr, 5.0, 2.5},
    {"MD5", DIGEST_MD5, 128, EVP_md5, 1.05, 1.05},
    {"SHA-1", DIGEST_SHA1, 160, EVP_sha1, 1.0, 1.0},
    {"SHA-224", DIGEST_SHA2, 224, EVP_sha224, 1.0, 1.0},
    {"SHA-256", DIGEST_SHA2, 256, EVP_sha256, 1.0, 1.0},
    {"SHA-384", DIGEST_SHA2, 384, EVP_sha384, 1.10, 1.10},
    {"SHA-512", DIGEST_SHA2, 512, EVP_sha512, 1.10, 1.10},
    {"SHA3-224", DIGEST_SHA3, 224, EVP_sha3_224, 1.0, 1.0},
    {"SHA3-256", DIGEST_SHA3, 256, EVP_sha3_256, 1.0, 1.0},
    {"SHA3-384", DIGEST_SHA3, 384, EVP_sha3_384, 1.0, 1.0},
    {"SHA3-512", DIGEST_SHA3, 512, EVP_sha3_512, 1.0, 1.0},
};

constexpr size_t BUFFER_SIZE = size_t{1} << 20;

std::vector<uint8_t>& buffer() {
    static std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(BUFFER_SIZE);
        std::mt19937_64 rng(42);
        for (auto& x : b)
            x = static_cast<uint8_t>(rng());
        return b;
    }();
    return bytes;
}

// ---- Buffer benchmarks --------------------------------------------------------------------

void bm_ours(benchmark::State& state, const Digest* d) {
    const DigestPlugin* plugin = digest_lookup(d->algorithm);
    if (plugin == nullptr) {
        state.SkipWithError("not registered");
        return;
    }
    uint8_t* bytes = buffer().data();
    for (auto _ : state) {
        // keep_input 0 as digest_file uses it: the bytes are free to be used as scratch.
        DigestContext* context = plugin->create(d->bits, 0);
        plugin->update(context, bytes, static_cast<uint32_t>(BUFFER_SIZE));
        plugin->finish(context);
        benchmark::DoNotOptimize(context->digest[0]);
        plugin->destroy(context);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BUFFER_SIZE));
}

void bm_reference(benchmark::State& state, const Digest* d) {
    const uint8_t* bytes = buffer().data();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const EVP_MD* md = d->reference ? d->reference() : nullptr;
    for (auto _ : state) {
        if (md == nullptr) {
            benchmark::DoNotOptimize(crc32(0, bytes, static_cast<uInt>(BUFFER_SIZE)));
        } else {
            uint8_t out[EVP_MAX_MD_SIZE];
            unsigned int out_len = 0;
            EVP_DigestInit_ex(ctx, md, nullptr);
            EVP_DigestUpdate(ctx, bytes, BUFFER_SIZE);
            EVP_DigestFinal_ex(ctx, out, &out_len);
            benchmark::DoNotOptimize(out[0]);
        }
    }
    EVP_MD_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BUFFER_SIZE));
}

// ---- File benchmarks ----------------------------------------------------------------------

std::filesystem::path g_file;
int64_t g_file_size = 0;

// Writes the file once and reads it back once, so every measured pass finds it in the page
// cache and both sides pay only for copying it out.
bool make_cached_file(int64_t mib) {
    const char* tmp = std::getenv("TMPDIR");
    g_file = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
             ("orvane_bench_" + std::to_string(getpid()) + ".bin");
    std::ofstream out(g_file, std::ios::binary);
    for (int64_t i = 0; i < mib && out; ++i) {
        buffer()[0] = static_cast<uint8_t>(i); // not one repeated MiB, in case it matters
        out.write(reinterpret_cast<const char*>(buffer().data()), BUFFER_SIZE);
    }
    out.close();
    if (!out)
        return false;
    g_file_size = mib * static_cast<int64_t>(BUFFER_SIZE);
    const int fd = open(g_file.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    std::vector<uint8_t> piece(BUFFER_SIZE);
    while (read(fd, piece.data(), piece.size()) > 0) {
    }
    close(fd);
    return true;
}

void bm_file_ours(benchmark::State& state, const Digest* d) {
    for (auto _ : state) {
        const std::string hex = digest_file(g_file, d->algorithm, d->bits);
        if (hex.empty()) {
            state.SkipWithError("digest_file gave no digest");
            break;
        }
        benchmark::DoNotOptimize(hex.data());
    }
    state.SetBytesProcessed(state.iterations() * g_file_size);
}

void bm_file_reference(benchmark::State& state, const Digest* d) {
    std::vector<uint8_t> piece(BUFFER_SIZE);
    const EVP_MD* md = d->reference ? d->reference() : nullptr;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    for (auto _ : state) {
        const int fd = open(g_file.c_str(), O_RDONLY);
        if (fd < 0) {
            state.SkipWithError("cannot open the file");
            break;
        }
        uLong crc = crc32(0, nullptr, 0);
        if (md)
            EVP_DigestInit_ex(ctx, md, nullptr);
        ssize_t n;
        while ((n = read(fd, piece.data(), piece.size())) > 0) {
            if (md) {
                EVP_DigestUpdate(ctx, piece.data(), static_cast<size_t>(n));
            } else {
                crc = crc32(crc, piece.data(), static_cast<uInt>(n));
            }
        }
        close(fd);
        uint8_t out[EVP_MAX_MD_SIZE];
        unsigned int out_len = 0;
        if (md)
            EVP_DigestFinal_ex(ctx, out, &out_len);
        benchmark::DoNotOptimize(crc);
        benchmark::DoNotOptimize(out[0]);
    }
    EVP_MD_CTX_free(ctx);
    state.SetBytesProcessed(state.iterations() * g_file_size);
}

// ---- Kernel table rows --------------------------------------------------------------------

std::string row_label(const KernelRow& row) {
    return std::string(kernel_op_name(row.op)) + "/" + row.name;
}

// One row's routine over the buffer from a fixed state; Keccak at the rate its cost is given for.
void bm_kernel(benchmark::State& state, const KernelRow* row) {
    uint8_t* bytes = buffer().data();
    uint32_t words[8] = {};
    uint32_t words_b[8] = {};
    uint64_t lanes[25] = {};
    uint64_t more_lanes[KECCAK_MULTI_MAX][25] = {};
    uint8_t workspace[64];
    size_t processed = BUFFER_SIZE;
    // The multi-state Keccak rows: every lane at the cost rate over the same bytes.
    uint64_t* states[KECCAK_MULTI_MAX];
    const uint8_t* starts[KECCAK_MULTI_MAX];
    size_t counts[KECCAK_MULTI_MAX];
    uint32_t rates[KECCAK_MULTI_MAX];
    for (size_t j = 0; j < KECCAK_MULTI_MAX; ++j) {
        states[j] = more_lanes[j];
        starts[j] = bytes;
        counts[j] = BUFFER_SIZE / KERNEL_KECCAK_COST_RATE;
        rates[j] = KERNEL_KECCAK_COST_RATE;
    }
    std::vector<const uint8_t*> chunks(BUFFER_SIZE / 1024);
    for (size_t i = 0; i < chunks.size(); ++i)
        chunks[i] = bytes + 1024 * i;
    std::vector<uint8_t> chunk_cvs(32 * chunks.size());
    for (auto _ : state) {
        switch (row->op) {
        case KernelOp::Crc32Update:
            words[0] = kernel_fn<KernelOp::Crc32Update>(*row)(bytes, BUFFER_SIZE, words[0]);
            break;
        case KernelOp::Md5Blocks:
            kernel_fn<KernelOp::Md5Blocks> (*row)(words, bytes, BUFFER_SIZE / 64);
            break;
        case KernelOp::Sha1Blocks:
            kernel_fn<KernelOp::Sha1Blocks> (*row)(words, bytes, BUFFER_SIZE / 64, workspace);
            break;
        case KernelOp::Sha256Blocks:
            kernel_fn<KernelOp::Sha256Blocks> (*row)(words, bytes, BUFFER_SIZE / 64);
            break;
        case KernelOp::Sha512Blocks:
            kernel_fn<KernelOp::Sha512Blocks> (*row)(lanes, bytes, BUFFER_SIZE / 128);
            break;
        case KernelOp::KeccakAbsorb:
            processed = BUFFER_SIZE / KERNEL_KECCAK_COST_RATE * KERNEL_KECCAK_COST_RATE;
            kernel_fn<KernelOp::KeccakAbsorb> (*row)(
                lanes, bytes, processed / KERNEL_KECCAK_COST_RATE, KERNEL_KECCAK_COST_RATE);
            break;
        case KernelOp::Blake3Compress:
            for (size_t at = 0; at < BUFFER_SIZE; at += 64)
                kernel_fn<KernelOp::Blake3Compress> (*row)(words, bytes + at, 64, at, 0);
            break;
        case KernelOp::Blake3HashMany:
            // Whole chunks, as a long message gives them.
            kernel_fn<KernelOp::Blake3HashMany> (*row)(chunks.data(), chunks.size(), 16, words, 0,
                                                       true, 0, 1, 2, chunk_cvs.data());
            break;
        case KernelOp::Md5Sha1Blocks:
            kernel_fn<KernelOp::Md5Sha1Blocks> (*row)(words, words_b, bytes, BUFFER_SIZE / 64);
            break;
        case KernelOp::Sha256x2Blocks:
            kernel_fn<KernelOp::Sha256x2Blocks> (*row)(words, words_b, bytes, BUFFER_SIZE / 64);
            break;
        case KernelOp::Sha512x2Blocks:
            kernel_fn<KernelOp::Sha512x2Blocks> (*row)(lanes, lanes + 8, bytes, BUFFER_SIZE / 128);
            break;
        case KernelOp::KeccakX4Absorb:
        case KernelOp::KeccakX2Absorb:
            processed = BUFFER_SIZE / KERNEL_KECCAK_COST_RATE * KERNEL_KECCAK_COST_RATE;
            row->fn.keccak_multi_absorb(states, starts, counts, rates);
            break;
        }
        benchmark::DoNotOptimize(more_lanes);
        benchmark::DoNotOptimize(words_b);
        benchmark::DoNotOptimize(words);
        benchmark::DoNotOptimize(lanes);
        benchmark::DoNotOptimize(chunk_cvs.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * processed));
}

// ---- Report -------------------------------------------------------------------------------

// Passes everything to the console as usual and keeps each run's bytes per second by name.
class CapturingReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> rate;

  private:
    std::set<std::string> medians_;

  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // The median of the repetitions where there are several, else the one run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.run_type != Run::RT_Iteration)
                continue;
            const auto it = run.counters.find("bytes_per_second");
            if (it == run.counters.end())
                continue;
            // Keyed by the registered name, without suffixes such as "/real_time".
            const std::string& key = run.run_name.function_name;
            if (median || !medians_.count(key))
                rate[key] = it->second.value;
            if (median)
                medians_.insert(key);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// The model name with family, model and stepping: virtual machines often shorten the name.
std::string cpu_model() {
    std::ifstream in("/proc/cpuinfo");
    std::string line, name = "unknown", family, model, stepping;
    const auto value = [&line] {
        const auto colon = line.find(':');
        return colon == std::string::npos ? std::string() : line.substr(colon + 2);
    };
    while (std::getline(in, line) && line.find_first_not_of(" \t") != std::string::npos) {
        if (line.rfind("model name", 0) == 0)
            name = value();
        else if (line.rfind("cpu family", 0) == 0)
            family = value();
        else if (line.rfind("model", 0) == 0)
            model = value();
        else if (line.rfind("stepping", 0) == 0)
            stepping = value();
    }
    if (!family.empty()) {
        name += " (family " + family + ", model " + model + ", stepping " + stepping + ")";
    }
    return name;
}

void print_table(const CapturingReporter& r, const char* shape, const char* prefix, bool file) {
    std::printf("\n%s\n", shape);
    std::printf("%-9s %-16s %12s %12s %7s %7s\n", "digest", "kernel", "ours MB/s", "ref MB/s",
                "ratio", "target");
    for (const Digest& d : DIGESTS) {
        const std::string key = std::string(d.name);
        const auto ours = r.rate.find(std::string(prefix) + "ours/" + key);
        const auto ref = r.rate.find(std::string(prefix) + "reference/" + key);
        if (ours == r.rate.end() || ref == r.rate.end() || ref->second <= 0)
            continue;
        const double ratio = ours->second / ref->second;
        const double target = file ? d.file_target : d.target;
        std::printf("%-9s %-16s %12.0f %12.0f %6.2fx %6.2fx%s\n", d.name,
                    digest_kernel_name(d.algorithm, d.bits), ours->second / 1e6, ref->second / 1e6,
                    ratio, target, ratio >= target ? "" : "  (below)");
    }
}

void print_kernel_table(const CapturingReporter& r) {
    std::printf("\nKernel table rows, called directly over 1 MiB (Keccak at rate %u)\n",
                KERNEL_KECCAK_COST_RATE);
    std::printf("%-24s %12s %12s %12s\n", "row", "ns/byte", "table Intel", "table AMD");
    for (const KernelRow& row : kernel_table) {
        const auto it = r.rate.find("kernel/" + row_label(row));
        if (it == r.rate.end() || it->second <= 0)
            continue;
        std::printf("%-24s %12.4f %12.4f %12.4f\n", row_label(row).c_str(), 1e9 / it->second,
                    row.intel_ns_per_byte, row.amd_ns_per_byte);
    }
}

} // namespace

int main(int argc, char** argv) {
    bool portable = false;
    bool kernels = false;
    int64_t file_mib = 256;
    // Ours and the reference run as interleaved repetitions by default, so that a burst of
    // other load on the machine hits both sides alike; later flags override these.
    char repetitions[] = "--benchmark_repetitions=5";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> rest{argv[0], repetitions, interleave, aggregates};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--portable") == 0) {
            portable = true;
        } else if (std::strcmp(argv[i], "--kernels") == 0) {
            kernels = true;
        } else if (std::strncmp(argv[i], "--file-mib=", 11) == 0) {
            file_mib = std::atoll(argv[i] + 11);
        } else {
            rest.push_back(argv[i]);
        }
    }
    int rest_count = static_cast<int>(rest.size());
    rest.push_back(nullptr);

    if (portable)
        cpu_features_limit(0);
    register_all_digests();

    benchmark::Initialize(&rest_count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data()))
        return 1;

    for (const Digest& d : DIGESTS) {
        benchmark::RegisterBenchmark((std::string("buffer/ours/") + d.name).c_str(), bm_ours, &d);
        benchmark::RegisterBenchmark((std::string("buffer/reference/") + d.name).c_str(),
                                     bm_reference, &d);
    }
    for (const KernelRow& row : kernel_table) {
        if (!kernels || (row.features & cpu_features()) != row.features)
            continue;
        benchmark::RegisterBenchmark(("kernel/" + row_label(row)).c_str(), bm_kernel, &row);
    }
    // The file benchmarks are timed, like the buffer ones, by this thread's CPU time, which
    // includes the kernel's copy out of the page cache; wall time would also count whatever
    // else the machine runs meanwhile.
    const bool with_file = file_mib > 0 && make_cached_file(file_mib);
    if (file_mib > 0 && !with_file)
        std::fprintf(stderr, "could not write the benchmark file\n");
    if (with_file) {
        for (const Digest& d : DIGESTS) {
            benchmark::RegisterBenchmark((std::string("file/ours/") + d.name).c_str(), bm_file_ours,
                                         &d)
                ->MinTime(0.5)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string("file/reference/") + d.name).c_str(),
                                         bm_file_reference, &d)
                ->MinTime(0.5)
                ->Unit(benchmark::kMillisecond);
        }
    }

    CapturingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (with_file)
        std::filesystem::remove(g_file);

    std::printf("\nCPU: %s\nCompiler: %s\nEngine: %s (feature mask 0x%x)\n", cpu_model().c_str(),
#if defined(__clang__)
                "clang " __clang_version__,
#elif defined(__GNUC__)
                "GCC " __VERSION__,
#else
                "unknown",
#endif
                portable ? "portable routines only" : "all routines this CPU can run",
                cpu_features());
    print_table(reporter, "1 MiB buffer, plugin interface (reference: OpenSSL EVP, zlib crc32)",
                "buffer/", false);
    if (kernels)
        print_kernel_table(reporter);
    if (with_file) {
        std::printf("\n(file of %lld MiB in the page cache)", static_cast<long long>(file_mib));
        print_table(reporter, "digest_file (reference: read() in 1 MiB pieces)", "file/", true);
    }
    return 0;
}
