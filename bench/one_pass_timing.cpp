// Generate's ten digests of one file in one digest_file_multi pass, timed with the standard
// clock: a benchmark that builds wherever the engine builds (Google Benchmark has no MinGW
// build), so that the Windows build, run under Wine, and the Linux build can be timed over the
// same file in the same run (bench/windows_vs_linux.sh).
//
//   one_pass_timing FILE [RUNS]
//
// Prints the fastest of RUNS passes (default 5; other work on the machine only ever slows a
// pass down) as "seconds=S mib_per_s=R" on one line, after the kernels the CPU gets.
#include "digest/dispatch.h"
#include "digest/registry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const DigestRequest k_ten[] = {
    {DIGEST_MD5, 0},    {DIGEST_SHA1, 0},   {DIGEST_SHA2, 224}, {DIGEST_SHA2, 256},
    {DIGEST_SHA2, 384}, {DIGEST_SHA2, 512}, {DIGEST_SHA3, 224}, {DIGEST_SHA3, 256},
    {DIGEST_SHA3, 384}, {DIGEST_SHA3, 512},
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: one_pass_timing FILE [RUNS]\n");
        return 2;
    }
    const std::filesystem::path file = argv[1];
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    register_all_digests();

    std::string kernels;
    for (size_t op = 0; op < KERNEL_OP_COUNT; ++op) {
        const KernelOp kernel_op = static_cast<KernelOp>(op);
        kernels += std::string(kernels.empty() ? "" : " ") + kernel_op_name(kernel_op) + "=" +
                   kernel_chosen(kernel_op).name;
    }
    std::printf("kernels: %s\n", kernels.c_str());

    double fastest = 0;
    int64_t bytes = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const DigestMultiResult result = digest_file_multi(file, k_ten);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (result.outcome != DIGEST_DONE) {
            std::fprintf(stderr, "no digests of %s: %s\n", argv[1], result.error_text.c_str());
            return 1;
        }
        bytes = result.bytes_read;
        if (run == 0 || took.count() < fastest)
            fastest = took.count();
    }
    std::printf("seconds=%.4f mib_per_s=%.1f\n", fastest,
                static_cast<double>(bytes) / (1 << 20) / fastest);
    return 0;
}
