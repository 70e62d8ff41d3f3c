// Checking a sums file against coreutils and OpenSSL in the same run: (a) 10,000 files of 4 KiB
// against `sha256sum -c`, (b) four files of 256 MiB against `openssl dgst -sha256` over the
// same files one after the other. The files are written to $TMPDIR (default /tmp) and read once
// before timing, so every side reads from the page cache. Wall-clock time, the fastest of three
// interleaved runs each; the closing lines give the ratios and the CPU.
//
//   sums_bench [--small-files=N] [--large-mib=N] [google benchmark flags]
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

#include "digest/file_io.h"
#include "digest/registry.h"
#include "workflows/sums_verify.h"
#include "workflows/sums_write.h"

namespace fs = std::filesystem;

namespace {

// A folder and the names of the files written there, in the order they were made; names.size() is
// how many Ok results Ours must count.
struct Set {
    fs::path folder;
    std::vector<std::string> names;
};

// Filled by MakeSet in main before any benchmark is registered; each benchmark gets a pointer to
// one of them.
Set g_small;
Set g_large;

// TMPDIR when it is set and non-empty, else /tmp, with `name` appended; TempFolder("") gives the
// parent folder itself, as the error message in main uses.
fs::path TempFolder(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    return fs::path(tmp != nullptr && *tmp ? tmp : "/tmp") / name;
}

// Writes `count` files of `bytes` random bytes and their SHA256SUMS (by our writer).
bool MakeSet(Set& set, const char* name, std::size_t count, std::size_t bytes) {
    set.folder = TempFolder(name);
    // Clears any earlier run's folder, so the plan below sees only this set's files and no old
    // SHA256SUMS.
    fs::remove_all(set.folder);
    fs::create_directories(set.folder);
    // Seeded with the file count, so a given count writes the same bytes on every run.
    std::mt19937_64 random(count);
    // 1 << 17 words of 8 bytes is 1 MiB; each file is written in pieces of up to that size, the
    // last one cut short: a 4096-byte file is a single piece of 4096.
    std::vector<uint64_t> block(1 << 17);
    for (std::size_t i = 0; i < count; ++i) {
        char file[32];
        // Five-digit padding keeps the names in order; the f*.bin globs in the shell commands
        // match them.
        std::snprintf(file, sizeof file, "f%05zu.bin", i);
        set.names.push_back(file);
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
    // The plan is made before SHA256SUMS exists, so the sums cover only the data files.
    const SumsWritePlan plan = PlanSumsWrite({set.folder}, set.folder);
    const SumsWriteResult made = MakeSums(plan, {VERIFY_ATTEMPTS[4]}, false);
    // One entry was requested, so texts[0] is its text; a count of written entries other than
    // `count` means some file was missed.
    if (made.written != count)
        return false;
    std::ofstream(set.folder / "SHA256SUMS", std::ios::binary) << made.texts[0];
    return true;
}

// CPU seconds of this process (`who` RUSAGE_SELF) or of its waited-for children.
double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    // With RUSAGE_CHILDREN this counts only children that have been waited for; std::system waits,
    // so each shell's CPU is included once its call returns.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs a shell command in the set's folder; false when it failed.
bool Shell(const Set& set, const std::string& command) {
    // The tools' output goes to /dev/null, so printing to the console is not timed.
    const std::string line = "cd '" + set.folder.string() + "' && " + command + " >/dev/null";
    return std::system(line.c_str()) == 0;
}

// Reading and parsing the sums file is inside the timed loop, so the time covers the whole check,
// not just the hashing.
void Ours(benchmark::State& state, const Set* set) {
    const double cpu = CpuSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        SumsList list;
        std::string error;
        if (!ReadSumsFile(set->folder / "SHA256SUMS", set->folder, &list, &error))
            state.SkipWithError(error.c_str());
        std::size_t ok = 0;
        VerifySums(list, [&ok](std::size_t, const SumsResult& result) {
            // The bool adds 1 for each Ok result; any other kind leaves ok short of the file
            // count.
            ok += result.kind == SumsResultKind::Ok;
        });
        if (ok != set->names.size())
            state.SkipWithError("not every file was OK");
    }
    state.counters["process_cpu_s"] = CpuSeconds(RUSAGE_SELF) - cpu;
}

void Sha256sum(benchmark::State& state, const Set* set) {
    // The work runs in child processes, so only the children's CPU is counted here; this process's
    // CPU is left out.
    const double cpu = CpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        // --quiet prints only failures; any non-zero exit, including a mismatch, marks the run as
        // an error.
        if (!Shell(*set, "sha256sum -c --quiet SHA256SUMS"))
            state.SkipWithError("sha256sum -c failed");
    }
    state.counters["process_cpu_s"] = CpuSeconds(RUSAGE_CHILDREN) - cpu;
}

void OpensslLoop(benchmark::State& state, const Set* set) {
    const double cpu = CpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        // Starts one openssl process per file, one after another, so the process start-up cost is
        // paid for each file.
        if (!Shell(*set, "for f in f*.bin; do openssl dgst -sha256 \"$f\"; done"))
            state.SkipWithError("openssl dgst failed");
    }
    state.counters["process_cpu_s"] = CpuSeconds(RUSAGE_CHILDREN) - cpu;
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

// Keeps, for each side, the smallest wall time per iteration and the CPU counter of that same run;
// error runs and aggregate rows are skipped.
class FastestReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> seconds;
    std::map<std::string, double> cpu; // CPU seconds of the fastest run
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const double s = run.real_accumulated_time / static_cast<double>(run.iterations);
            const std::string key = run.benchmark_name();
            // The name is cut at the first '/', so every repetition of a side shares one key
            // whatever suffixes the library adds.
            const std::string name = key.substr(0, key.find('/'));
            const auto it = seconds.find(name);
            if (it == seconds.end() || s < it->second) {
                seconds[name] = s;
                const auto found = run.counters.find("process_cpu_s");
                cpu[name] = found == run.counters.end() ? 0 : found->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    std::size_t small_files = 10000;
    std::size_t large_mib = 256;
    char repetitions[] = "--benchmark_repetitions=3";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // The default repetition and interleaving flags go in after the program name, followed by
    // every argument this program does not take itself.
    std::vector<char*> rest{argv[0], repetitions, interleave};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--small-files=", 14) == 0)
            small_files = std::strtoull(argv[i] + 14, nullptr, 10);
        else if (std::strncmp(argv[i], "--large-mib=", 12) == 0)
            large_mib = std::strtoull(argv[i] + 12, nullptr, 10);
        else
            rest.push_back(argv[i]);
    }
    int rest_count = static_cast<int>(rest.size());
    // A null entry ends the array as argv does; rest_count leaves it out.
    rest.push_back(nullptr);
    register_all_digests();
    digest_io_ignore_lease_signals(); // as the program does
    benchmark::Initialize(&rest_count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data()))
        return 1;
    // The large set is always four files; large_mib << 20 turns MiB into bytes, e.g. 256 into
    // 268435456.
    if (!MakeSet(g_small, "orvane-sums-small", small_files, 4096) ||
        !MakeSet(g_large, "orvane-sums-large", 4, large_mib << 20)) {
        std::fprintf(stderr, "could not write the benchmark files in %s\n", TempFolder("").c_str());
        return 1;
    }
    // Into the page cache.
    Shell(g_small, "cat f*.bin");
    Shell(g_large, "cat f*.bin");

    struct Side {
        const char* name;
        void (*function)(benchmark::State&, const Set*);
        const Set* set;
    };
    // Each side is registered once with one iteration, so each repetition is a single pass and the
    // reporter sees three runs per side.
    for (const Side& side :
         {Side{"small_ours", Ours, &g_small}, Side{"small_sha256sum", Sha256sum, &g_small},
          Side{"large_ours", Ours, &g_large}, Side{"large_openssl", OpensslLoop, &g_large}}) {
        benchmark::RegisterBenchmark(side.name, side.function, side.set)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The folders are removed after every run has finished, before the summary is printed.
    fs::remove_all(g_small.folder);
    fs::remove_all(g_large.folder);

    // Each value is read with operator[] only after a count check, so no missing key is added.
    auto& s = reporter.seconds;
    auto& c = reporter.cpu;
    std::printf("\nCPU: %s, %u hardware threads\n", CpuModel().c_str(),
                std::thread::hardware_concurrency());
    // On a machine shared with other work the wall-clock ratio moves with the load; the CPU
    // seconds say what each side costs.
    if (s.count("small_ours") && s.count("small_sha256sum"))
        std::printf("(a) %zu files of 4 KiB: ours %.3f s (CPU %.3f s), sha256sum -c %.3f s (CPU "
                    "%.3f s): %.2fx (target 0.30x)\n",
                    small_files, s["small_ours"], c["small_ours"], s["small_sha256sum"],
                    c["small_sha256sum"], s["small_ours"] / s["small_sha256sum"]);
    // A ratio is printed only when both sides of that comparison had at least one run without an
    // error.
    if (s.count("large_ours") && s.count("large_openssl"))
        std::printf("(b) 4 files of %zu MiB: ours %.3f s (CPU %.3f s), openssl dgst loop %.3f s "
                    "(CPU %.3f s): %.2fx (target 0.55x)\n",
                    large_mib, s["large_ours"], c["large_ours"], s["large_openssl"],
                    c["large_openssl"], s["large_ours"] / s["large_openssl"]);
    return 0;
}
