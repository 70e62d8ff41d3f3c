// The ten digests of Generate over a file in the page cache: ten digest_file calls against one
// digest_file_multi call in the same run, as a ratio of wall-clock times, and the peak resident
// memory of a process that makes the ten digests in one pass, for that file and for a larger
// sparse one. Then each group of digests that a fused routine computes together, over the same
// file: one digest_file_multi call asking for the group (one job, through the fused routine this
// CPU has) against digest_file for its members one after the other, by wall and by process CPU.
//
//   one_pass_bench [--file-mib=N] [--sparse-gib=N] [google benchmark flags]
//
// --file-mib (default 1024) sizes the file of random bytes that is timed; --sparse-gib (default
// 10, 0 skips it) sizes a sparse file, all holes, whose pass is only measured for memory. Each
// side runs as 3 interleaved repetitions of one pass; the table takes the fastest, since other
// work on the machine only ever slows a pass down.
#include "digest/fused.h"
#include "digest/registry.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Generate's ten digests, in the order of its rows.
const DigestRequest TEN[] = {
    {DIGEST_MD5, 0},    {DIGEST_SHA1, 0},   {DIGEST_SHA2, 224}, {DIGEST_SHA2, 256},
    {DIGEST_SHA2, 384}, {DIGEST_SHA2, 512}, {DIGEST_SHA3, 224}, {DIGEST_SHA3, 256},
    {DIGEST_SHA3, 384}, {DIGEST_SHA3, 512},
};

constexpr double TARGET = 0.40; // one pass / ten calls wanted on a 2-core machine

// The groups a fused routine computes together, with the fused/apart ratio wanted.
struct Group {
    const char* name;
    std::vector<DigestRequest> members;
    double target;
};

const Group GROUPS[] = {
    {"MD5+SHA-1", {{DIGEST_MD5, 0}, {DIGEST_SHA1, 0}}, 1.0},
    {"SHA-224+256", {{DIGEST_SHA2, 224}, {DIGEST_SHA2, 256}}, 0.6},
    {"SHA-384+512", {{DIGEST_SHA2, 384}, {DIGEST_SHA2, 512}}, 0.7},
    {"SHA3 x4",
     {{DIGEST_SHA3, 224}, {DIGEST_SHA3, 256}, {DIGEST_SHA3, 384}, {DIGEST_SHA3, 512}},
     0.6},
    {"SHA3-256+224", {{DIGEST_SHA3, 256}, {DIGEST_SHA3, 224}}, 0.6},
};

std::filesystem::path temp_path(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    return std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
           ("orvane_one_pass_" + std::to_string(getpid()) + "_" + name);
}

// A file of `mib` MiB of random bytes, read back once so that every pass finds it cached.
bool make_cached_file(const std::filesystem::path& path, int64_t mib) {
    std::vector<uint8_t> piece(DIGEST_READ_CHUNK);
    std::mt19937_64 rng(42);
    std::ofstream out(path, std::ios::binary);
    for (int64_t i = 0; i < mib && out; ++i) {
        for (auto& byte : piece)
            byte = static_cast<uint8_t>(rng());
        out.write(reinterpret_cast<const char*>(piece.data()),
                  static_cast<std::streamsize>(piece.size()));
    }
    out.close();
    if (!out)
        return false;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    while (read(fd, piece.data(), piece.size()) > 0) {
    }
    close(fd);
    return true;
}

bool make_sparse_file(const std::filesystem::path& path, int64_t gib) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const bool sized = ftruncate(fd, gib << 30) == 0;
    close(fd);
    return sized;
}

// ---- Timed passes -------------------------------------------------------------------------

std::filesystem::path g_file;

// CPU seconds of the whole process (every thread) so far: the benchmark's own CPU column counts
// the calling thread only.
double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void bm_ten_calls(benchmark::State& state) {
    const double cpu = process_cpu_seconds();
    for (auto _ : state) {
        for (const DigestRequest& request : TEN) {
            const std::string hex = digest_file(g_file, request.algorithm, request.bits);
            if (hex.empty())
                state.SkipWithError("digest_file gave no digest");
            benchmark::DoNotOptimize(hex.data());
        }
    }
    state.counters["process_cpu_s"] = process_cpu_seconds() - cpu;
}

// The largest CPU time of any one thread other than the caller while `work` runs, sampled from
// /proc every 20 ms: the busiest worker's share of a pass, which is how long the pass takes when
// every worker has a core to itself, whatever else the machine runs at the time.
double busiest_thread_seconds(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::map<std::string, double> seen;
    const std::string caller = std::to_string(gettid());
    std::thread sampler([&] {
        const std::string self = std::to_string(gettid());
        const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
        while (!done.load()) {
            std::error_code error;
            for (const auto& entry :
                 std::filesystem::directory_iterator("/proc/self/task", error)) {
                const std::string tid = entry.path().filename().string();
                std::ifstream in(entry.path() / "stat");
                std::string text((std::istreambuf_iterator<char>(in)), {});
                const size_t close = text.rfind(')');
                if (tid == caller || tid == self || close == std::string::npos)
                    continue;
                // after the name: field 3 (state) onwards; utime and stime are fields 14 and 15
                std::istringstream fields(text.substr(close + 2));
                std::string field;
                double ticks = 0;
                for (int i = 3; i <= 15 && fields >> field; ++i) {
                    if (i >= 14)
                        ticks += std::stod(field);
                }
                seen[tid] = std::max(seen[tid], ticks / tick);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    work();
    done.store(true);
    sampler.join();
    double busiest = 0;
    for (const auto& [tid, seconds] : seen)
        busiest = std::max(busiest, seconds);
    return busiest;
}

void bm_one_pass(benchmark::State& state) {
    const double cpu = process_cpu_seconds();
    double busiest = 0;
    for (auto _ : state) {
        busiest = busiest_thread_seconds([&] {
            const DigestMultiResult result = digest_file_multi(g_file, TEN);
            if (result.outcome != DIGEST_DONE)
                state.SkipWithError("digest_file_multi failed");
            benchmark::DoNotOptimize(result.digests.data());
        });
    }
    state.counters["busiest_thread_cpu_s"] = busiest;
    state.counters["process_cpu_s"] = process_cpu_seconds() - cpu;
}

// The group through one digest_file_multi call (a single job: the fused routine when this CPU
// has it).
void bm_group_fused(benchmark::State& state, const Group* group) {
    const double cpu = process_cpu_seconds();
    for (auto _ : state) {
        const DigestMultiResult result = digest_file_multi(g_file, group->members);
        if (result.outcome != DIGEST_DONE)
            state.SkipWithError("digest_file_multi failed");
        benchmark::DoNotOptimize(result.digests.data());
    }
    state.counters["process_cpu_s"] = process_cpu_seconds() - cpu;
}

// The group's members through digest_file one after the other.
void bm_group_apart(benchmark::State& state, const Group* group) {
    const double cpu = process_cpu_seconds();
    for (auto _ : state) {
        for (const DigestRequest& request : group->members) {
            const std::string hex = digest_file(g_file, request.algorithm, request.bits);
            if (hex.empty())
                state.SkipWithError("digest_file gave no digest");
            benchmark::DoNotOptimize(hex.data());
        }
    }
    state.counters["process_cpu_s"] = process_cpu_seconds() - cpu;
}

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

// Keeps the fastest wall-clock time of each benchmark.
class FastestReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> seconds;
    std::map<std::string, double> cpu_seconds;     // of the fastest run
    std::map<std::string, double> busiest_seconds; // of the fastest run
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const double s = run.real_accumulated_time / static_cast<double>(run.iterations);
            const std::string& key = run.run_name.function_name;
            const auto it = seconds.find(key);
            if (it == seconds.end() || s < it->second) {
                seconds[key] = s;
                const auto cpu = run.counters.find("process_cpu_s");
                cpu_seconds[key] = cpu == run.counters.end() ? 0 : cpu->second.value;
                const auto busiest = run.counters.find("busiest_thread_cpu_s");
                busiest_seconds[key] = busiest == run.counters.end() ? 0 : busiest->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// ---- Peak memory --------------------------------------------------------------------------

// The peak resident size of this process image in KiB (VmHWM). getrusage's ru_maxrss would
// carry over the peak of the process that started it, which is this benchmark.
long own_peak_kib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

// In a process of its own (this program again, so nothing of the benchmarks counts): the ten
// digests of `path` in one pass. Returns that process's peak resident size in KiB, or -1.
long peak_rss_kib(const std::filesystem::path& path) {
    const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() +
                                "' '--rss-of=" + path.string() + "'";
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr)
        return -1;
    long kib = -1;
    if (std::fscanf(child, "%ld", &kib) != 1)
        kib = -1;
    return pclose(child) == 0 ? kib : -1;
}

} // namespace

int main(int argc, char** argv) {
    // The child of peak_rss_kib: an empty path only starts and ends, for comparison.
    if (argc == 2 && std::strncmp(argv[1], "--rss-of=", 9) == 0) {
        register_all_digests();
        if (argv[1][9] != '\0' && digest_file_multi(argv[1] + 9, TEN).outcome != DIGEST_DONE) {
            return 1;
        }
        std::printf("%ld\n", own_peak_kib());
        return 0;
    }

    int64_t file_mib = 1024;
    int64_t sparse_gib = 10;
    char repetitions[] = "--benchmark_repetitions=3";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> rest{argv[0], repetitions, interleave};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--file-mib=", 11) == 0) {
            file_mib = std::atoll(argv[i] + 11);
        } else if (std::strncmp(argv[i], "--sparse-gib=", 13) == 0) {
            sparse_gib = std::atoll(argv[i] + 13);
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

    g_file = temp_path("cached.bin");
    if (file_mib <= 0 || !make_cached_file(g_file, file_mib)) {
        std::fprintf(stderr, "could not write the benchmark file %s\n", g_file.c_str());
        std::filesystem::remove(g_file);
        return 1;
    }
    // One pass each: wall-clock time, since the point of one side is to use every core.
    benchmark::RegisterBenchmark("ten_digest_file_calls", bm_ten_calls)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("digest_file_multi", bm_one_pass)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
    for (const Group& group : GROUPS) {
        for (const bool fused : {true, false}) {
            benchmark::RegisterBenchmark(
                (std::string("group/") + group.name + (fused ? "/fused" : "/apart")).c_str(),
                fused ? bm_group_fused : bm_group_apart, &group)
                ->Iterations(1)
                ->UseRealTime()
                ->Unit(benchmark::kSecond);
        }
    }
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const long rss_start = peak_rss_kib("");
    const long rss_file = peak_rss_kib(g_file);
    std::filesystem::remove(g_file);
    long rss_sparse = -1;
    const auto sparse = temp_path("sparse.bin");
    if (sparse_gib > 0 && make_sparse_file(sparse, sparse_gib)) {
        rss_sparse = peak_rss_kib(sparse);
    }
    std::filesystem::remove(sparse);

    std::printf("\nCPU: %s, %u hardware threads\n", cpu_model().c_str(),
                std::thread::hardware_concurrency());
    const double ten = reporter.seconds.count("ten_digest_file_calls")
                           ? reporter.seconds["ten_digest_file_calls"]
                           : 0;
    const double one =
        reporter.seconds.count("digest_file_multi") ? reporter.seconds["digest_file_multi"] : 0;
    std::printf("Generate's ten digests of a cached file of %lld MiB (fastest of the runs):\n",
                static_cast<long long>(file_mib));
    std::printf("  ten digest_file calls  %8.2f s  (process CPU %.2f s)\n", ten,
                reporter.cpu_seconds["ten_digest_file_calls"]);
    std::printf("  digest_file_multi      %8.2f s  (process CPU %.2f s)\n", one,
                reporter.cpu_seconds["digest_file_multi"]);
    if (ten > 0 && one > 0) {
        std::printf("  ratio                  %8.3fx  (target %.2fx or less)%s\n", one / ten,
                    TARGET, one / ten <= TARGET ? "" : "  (above)");
    }
    const double busiest = reporter.busiest_seconds["digest_file_multi"];
    const double ten_cpu = reporter.cpu_seconds["ten_digest_file_calls"];
    if (busiest > 0 && ten_cpu > 0) {
        std::printf("  busiest worker's CPU   %8.2f s: with a core per worker about %.3fx of the "
                    "ten calls' CPU\n",
                    busiest, busiest / ten_cpu);
    }
    std::printf("Groups over the same file: one pass through the fused routine against the "
                "members' digest_file calls in turn (fastest run by wall; its process CPU)\n");
    std::printf("%-13s %-20s %8s %8s %7s %8s %8s %7s %7s\n", "group", "fused routine", "fused s",
                "apart s", "wall", "fused cpu", "apart cpu", "cpu", "target");
    for (const Group& group : GROUPS) {
        const std::string key = std::string("group/") + group.name;
        const double fused = reporter.seconds[key + "/fused"];
        const double apart = reporter.seconds[key + "/apart"];
        const double fused_cpu = reporter.cpu_seconds[key + "/fused"];
        const double apart_cpu = reporter.cpu_seconds[key + "/apart"];
        if (fused <= 0 || apart <= 0 || fused_cpu <= 0 || apart_cpu <= 0)
            continue;
        std::string routine;
        for (const KernelOp op : digest_multi_fused_ops(group.members))
            routine += std::string(kernel_op_name(op)) + " " + kernel_chosen(op).name;
        std::printf("%-13s %-20s %8.2f %8.2f %6.2fx %8.2f %8.2f %6.2fx %6.2fx%s\n", group.name,
                    routine.empty() ? "(none: singles)" : routine.c_str(), fused, apart,
                    fused / apart, fused_cpu, apart_cpu, fused_cpu / apart_cpu, group.target,
                    fused_cpu / apart_cpu <= group.target ? "" : "  (above)");
    }
    std::printf("Peak resident memory of a process (VmHWM):\n");
    std::printf("  that only starts                    %8ld KiB\n", rss_start);
    std::printf("  ten digests of the %5lld MiB file   %8ld KiB\n",
                static_cast<long long>(file_mib), rss_file);
    if (sparse_gib > 0) {
        std::printf("  ten digests of a %3lld GiB sparse file %7ld KiB\n",
                    static_cast<long long>(sparse_gib), rss_sparse);
    }
    return 0;
}
