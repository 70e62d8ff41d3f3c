// The peak memory of checking a long sums file, against `sha256sum -c` on the same file: a list
// of 1,000,000 lines (by default) naming 1,000 small files in turn, checked by the command
// line's --check (its own code, run in a child process) and by coreutils, each in a fresh
// process whose peak resident size the system reports. Target: at most 32 MiB for ours. The
// closing lines give both peaks, their ratio, the times and the CPU.
//
// With --address-space-mib=N both run under that limit of address space (as `ulimit -v`), to
// see that a shortage of memory ends ours with a reason and exit status 1, never an abort.
//
//   check_memory_bench [--lines=N] [--address-space-mib=N] [google benchmark flags]
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/sums_command.h"
#include "digest/file_io.h"
#include "digest/registry.h"

namespace fs = std::filesystem;

namespace {

constexpr double kTargetMiB = 32;

fs::path g_folder;
std::size_t g_lines = 1000000;
std::size_t g_address_space_mib = 0; // 0: no limit

struct Peak {
    double mib = 0;
    double seconds = 0;
    int status = -1;
};
Peak g_ours, g_theirs;

// Runs `child` in a fresh process in the list's folder, its standard output thrown away; its
// peak resident size and wall-clock time.
template <typename Child> Peak Measure(Child child) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(g_folder.c_str()) != 0)
            _exit(127);
        if (g_address_space_mib > 0) {
            const rlimit limit{rlim_t(g_address_space_mib) << 20, rlim_t(g_address_space_mib)
                                                                      << 20};
            setrlimit(RLIMIT_AS, &limit);
        }
        std::FILE* null = std::freopen("/dev/null", "w", stdout);
        if (null == nullptr)
            _exit(127);
        _exit(child());
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Peak peak;
    peak.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak.mib = double(usage.ru_maxrss) / 1024; // KiB on Linux
    // A signal (an abort) as its negative number.
    peak.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return peak;
}

bool MakeList() {
    g_folder = fs::path(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") /
               "orvane-check-memory";
    fs::remove_all(g_folder);
    fs::create_directories(g_folder);
    constexpr std::size_t kFiles = 1000;
    std::vector<std::string> lines(kFiles);
    for (std::size_t i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%04zu.bin", i);
        std::ofstream(g_folder / name, std::ios::binary) << "file " << i << "\n";
        lines[i] = digest_file(g_folder / name, DIGEST_SHA2, 256) + "  " + name + "\n";
    }
    std::ofstream out(g_folder / "SHA256SUMS", std::ios::binary);
    for (std::size_t i = 0; i < g_lines; ++i)
        out << lines[i % kFiles];
    return bool(out);
}

void Ours(benchmark::State& state) {
    for (auto _ : state) {
        g_ours = Measure([] {
            CommandOutput out(stdout);
            SumsCommandOptions options;
            options.quiet = true;
            const int status =
                RunCheckCommand("orvane-checksum", {"SHA256SUMS"}, options, out, stderr);
            return FinishCommandOutput("orvane-checksum", out, stderr, status);
        });
        state.SetIterationTime(g_ours.seconds);
    }
    state.counters["peak_MiB"] = g_ours.mib;
    state.counters["exit_status"] = g_ours.status;
    if (g_ours.status != 0)
        state.SkipWithError("--check did not pass");
}

void Theirs(benchmark::State& state) {
    for (auto _ : state) {
        g_theirs = Measure([] {
            execlp("sha256sum", "sha256sum", "-c", "--quiet", "SHA256SUMS", nullptr);
            return 127;
        });
        state.SetIterationTime(g_theirs.seconds);
    }
    state.counters["peak_MiB"] = g_theirs.mib;
    state.counters["exit_status"] = g_theirs.status;
    if (g_theirs.status != 0)
        state.SkipWithError("sha256sum -c did not pass");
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

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--lines=", 8) == 0)
            g_lines = std::strtoull(argv[i] + 8, nullptr, 10);
        else if (std::strncmp(argv[i], "--address-space-mib=", 20) == 0)
            g_address_space_mib = std::strtoull(argv[i] + 20, nullptr, 10);
        else
            rest.push_back(argv[i]);
    }
    int count = int(rest.size());
    benchmark::Initialize(&count, rest.data());
    register_all_digests();
    digest_io_ignore_lease_signals();
    if (!MakeList()) {
        std::fprintf(stderr, "cannot write the list under %s\n", g_folder.c_str());
        return 1;
    }
    benchmark::RegisterBenchmark("check/orvane", Ours)->Iterations(1)->UseManualTime();
    benchmark::RegisterBenchmark("check/sha256sum", Theirs)->Iterations(1)->UseManualTime();
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nexit status (negative: killed by that signal): ours %d, sha256sum %d",
                g_ours.status, g_theirs.status);
    std::printf("\n%zu lines: peak %.1f MiB (target %.0f MiB: %s), sha256sum -c %.1f MiB, "
                "ratio %.2fx; time %.2f s against %.2f s (%.2fx)\nCPU: %s\n",
                g_lines, g_ours.mib, kTargetMiB, g_ours.mib <= kTargetMiB ? "met" : "missed",
                g_theirs.mib, g_theirs.mib > 0 ? g_ours.mib / g_theirs.mib : 0.0, g_ours.seconds,
                g_theirs.seconds, g_theirs.seconds > 0 ? g_ours.seconds / g_theirs.seconds : 0.0,
                CpuModel().c_str());
    fs::remove_all(g_folder);
    return 0;
}
