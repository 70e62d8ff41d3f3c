// BLAKE3 in the same run as b3sum. First the throughput of each routine this CPU can run (the
// engine limited to the features of each many-inputs row in turn), over 16 MiB in memory on one
// thread, by CPU time. Then whole files from the page cache, as `--sums blake3` digests them
// (the sums run's batch of files over the cores, a large file split over them by subtrees),
// against b3sum on the same files: (a) one file of 1 GiB, (b) 10,000 files of 4 KiB, and (c)
// the 1 GiB file on one thread, our digest_file against `b3sum --num-threads 1`. Wall-clock
// time, the fastest of three interleaved runs each; the closing lines give the ratios (target:
// 1.0x or less for (a) and (b)) and the CPU.
//
//   blake3_bench [--file-mib=N] [--small-files=N] [google benchmark flags]
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "digest/dispatch.h"
#include "digest/file_io.h"
#include "digest/registry.h"
#include "workflows/digest_batch.h"

namespace fs = std::filesystem;

namespace {

struct Set {
    fs::path folder;
    std::vector<std::string> names;
    std::vector<BatchItem> items;
};

Set g_large;
Set g_small;

fs::path TempFolder(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    return fs::path(tmp != nullptr && *tmp ? tmp : "/tmp") / name;
}

// Writes `count` files of `bytes` random bytes.
bool MakeSet(Set& set, const char* name, std::size_t count, std::size_t bytes) {
    set.folder = TempFolder(name);
    fs::remove_all(set.folder);
    fs::create_directories(set.folder);
    std::mt19937_64 random(count);
    std::vector<uint64_t> block(1 << 17);
    for (std::size_t i = 0; i < count; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "f%05zu.bin", i);
        set.names.push_back(file);
        set.items.push_back({set.folder / file, {{DIGEST_BLAKE3, 0}}});
        std::ofstream out(set.folder / file, std::ios::binary);
        for (std::size_t left = bytes; left > 0;) {
            for (uint64_t& word : block)
                word = random();
            const std::size_t n = std::min(left, block.size() * sizeof(uint64_t));
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
            left -= n;
        }
        if (!out)
            return false;
    }
    return true;
}

// Runs a shell command in the set's folder; false when it failed.
bool Shell(const Set& set, const std::string& command) {
    const std::string line = "cd '" + set.folder.string() + "' && " + command + " >/dev/null";
    return std::system(line.c_str()) == 0;
}

// ---- Routines -----------------------------------------------------------------------------

void Routine(benchmark::State& state, const KernelRow* row) {
    cpu_features_limit(row->features);
    register_all_digests();
    const DigestPlugin* plugin = digest_lookup(DIGEST_BLAKE3);
    std::vector<uint8_t> bytes(16 << 20);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 131 + 7);
    for (auto _ : state) {
        DigestContext* context = plugin->create(0, 1);
        plugin->update(context, bytes.data(), static_cast<uint32_t>(bytes.size()));
        plugin->finish(context);
        benchmark::DoNotOptimize(context->digest[0]);
        plugin->destroy(context);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.SetLabel(kernel_chosen(KernelOp::Blake3HashMany).name);
    cpu_features_limit(~0u);
    register_all_digests();
}

// ---- Whole files --------------------------------------------------------------------------

void Ours(benchmark::State& state, const Set* set) {
    for (auto _ : state) {
        std::size_t ok = 0;
        DigestBatch(set->items, [&ok](std::size_t, DigestMultiResult&& result) {
            ok += result.outcome == DIGEST_DONE && result.digests[0].size() == 64;
        });
        if (ok != set->items.size())
            state.SkipWithError("not every file was digested");
    }
}

void B3sum(benchmark::State& state, const Set* set) {
    for (auto _ : state) {
        if (!Shell(*set, "b3sum f*.bin"))
            state.SkipWithError("b3sum failed");
    }
}

void OursOneThread(benchmark::State& state, const Set* set) {
    for (auto _ : state) {
        if (digest_file(set->items[0].path, DIGEST_BLAKE3).size() != 64)
            state.SkipWithError("no digest");
    }
}

void B3sumOneThread(benchmark::State& state, const Set* set) {
    for (auto _ : state) {
        if (!Shell(*set, "b3sum --num-threads 1 f*.bin"))
            state.SkipWithError("b3sum failed");
    }
}

std::string CpuModel() {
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

// The fastest run of each benchmark: by wall-clock time for the whole files (several threads
// and another process), by the thread's CPU time for the routines (one thread, which a busy
// machine slows less that way).
class FastestReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const std::string key = run.benchmark_name();
            const std::string name = key.substr(0, key.find('/'));
            const double total = name.rfind("routine_", 0) == 0 ? run.cpu_accumulated_time
                                                                : run.real_accumulated_time;
            const double s = total / static_cast<double>(run.iterations);
            const auto it = seconds.find(name);
            if (it == seconds.end() || s < it->second)
                seconds[name] = s;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    std::size_t file_mib = 1024;
    std::size_t small_files = 10000;
    char repetitions[] = "--benchmark_repetitions=3";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> rest{argv[0], repetitions, interleave};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--file-mib=", 11) == 0)
            file_mib = std::strtoull(argv[i] + 11, nullptr, 10);
        else if (std::strncmp(argv[i], "--small-files=", 14) == 0)
            small_files = std::strtoull(argv[i] + 14, nullptr, 10);
        else
            rest.push_back(argv[i]);
    }
    int rest_count = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    register_all_digests();
    digest_io_ignore_lease_signals(); // as the program does
    benchmark::Initialize(&rest_count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data()))
        return 1;
    if (std::system("b3sum --version >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "b3sum not found (Debian package b3sum, scripts/deps.sh)\n");
        return 1;
    }
    if (!MakeSet(g_large, "orvane-blake3-large", 1, file_mib << 20) ||
        !MakeSet(g_small, "orvane-blake3-small", small_files, 4096)) {
        std::fprintf(stderr, "could not write the benchmark files in %s\n", TempFolder("").c_str());
        return 1;
    }
    // Into the page cache.
    Shell(g_large, "cat f*.bin");
    Shell(g_small, "cat f*.bin");

    std::vector<std::string> tiers;
    for (const KernelRow& row : kernel_table) {
        if (row.op != KernelOp::Blake3HashMany || (row.features & ~cpu_features()) != 0)
            continue;
        tiers.push_back(std::string("routine_") + row.name);
        benchmark::RegisterBenchmark(tiers.back().c_str(), Routine, &row)
            ->Unit(benchmark::kMillisecond);
    }
    struct Side {
        const char* name;
        void (*function)(benchmark::State&, const Set*);
        const Set* set;
    };
    for (const Side& side :
         {Side{"large_ours", Ours, &g_large}, Side{"large_b3sum", B3sum, &g_large},
          Side{"small_ours", Ours, &g_small}, Side{"small_b3sum", B3sum, &g_small},
          Side{"one_thread_ours", OursOneThread, &g_large},
          Side{"one_thread_b3sum", B3sumOneThread, &g_large}}) {
        benchmark::RegisterBenchmark(side.name, side.function, side.set)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    fs::remove_all(g_large.folder);
    fs::remove_all(g_small.folder);

    auto& s = reporter.seconds;
    std::printf("\nCPU: %s, %u hardware threads\n", CpuModel().c_str(),
                std::thread::hardware_concurrency());
    for (const std::string& tier : tiers) {
        if (s.count(tier))
            std::printf("%-20s %.2f GB/s on one thread (CPU time)\n", tier.c_str(),
                        (16 << 20) / s[tier] / 1e9);
    }
    const auto ratio = [&s](const char* label, const char* ours, const char* theirs,
                            const char* target) {
        if (s.count(ours) && s.count(theirs))
            std::printf("%s: ours %.3f s, b3sum %.3f s: %.2fx%s\n", label, s[ours], s[theirs],
                        s[ours] / s[theirs], target);
    };
    const std::string large = "(a) one file of " + std::to_string(file_mib) + " MiB";
    const std::string small = "(b) " + std::to_string(small_files) + " files of 4 KiB";
    ratio(large.c_str(), "large_ours", "large_b3sum", " (target 1.0x or less)");
    ratio(small.c_str(), "small_ours", "small_b3sum", " (target 1.0x or less)");
    ratio("(c) the large file on one thread", "one_thread_ours", "one_thread_b3sum", "");
    return 0;
}
