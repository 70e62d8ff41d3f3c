// Internal to the digest engine: the plan of a digest_file_multi pass, the jobs its workers feed
// from every piece. Digests of the same bytes that a fused routine computes together (SHA-224
// with SHA-256, SHA-384 with SHA-512, two to four SHA-3 sizes, MD5 with SHA-1) are one job when
// the CPU has that routine and it runs the group (kernel_fuses in digest/dispatch.h); the work
// is spread over the workers by the routines' costs. BLAKE3, a tree whose whole subtrees hash
// apart, is split over all the workers instead: each hashes every so many pieces.
#pragma once

#include "digest/dispatch.h"
#include "digest/registry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace digest_multi {

// What one worker feeds from every piece: one digest through its plugin, or a group of digests
// through a fused routine. Each member's text goes to texts[slot] of the distinct requests.
class Job {
  public:
    explicit Job(double cost) : cost(cost) {}
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    virtual ~Job() = default;
    // The piece is shared by every worker: no job writes into it.
    virtual void update(const uint8_t* bytes, uint32_t length) = 0;
    // Completes every member's digest and writes its text.
    virtual void finish(std::vector<std::string>& texts) = 0;
    // The fused operation this job runs, for tests and benchmarks; nullopt for a single digest.
    virtual std::optional<KernelOp> fused() const { return std::nullopt; }
    // Whether the job is split over every worker by pieces rather than fed by one worker: each
    // worker then hands it every piece through update_piece instead of update, and the job
    // hashes its share of them.
    virtual bool split() const { return false; }
    // Piece number `piece` of the file (DIGEST_READ_CHUNK bytes, fewer only in the last one, which
    // may be empty), as worker `worker` of `workers` sees it. Called from every worker at once.
    virtual void update_piece(int64_t /*piece*/, const uint8_t* /*bytes*/, uint32_t /*length*/,
                              uint32_t /*worker*/, uint32_t /*workers*/) {}

    const double cost; // nanoseconds per byte, for spreading the jobs over the workers
};

// One distinct request: its single context until a fused job takes it over.
struct Distinct {
    DigestAlgorithm algorithm;
    int32_t bits; // as the context reports them (0 resolved to the default length)
    const DigestPlugin* plugin;
    DigestContext* context; // nullptr: no digest for this request, or taken by a fused job
};

// The jobs for `requests`: one per distinct request, except that the groups a fused routine
// computes for less become one job each. slot_of[i] is the distinct request of request i, -1
// when it gets no digest.
struct Plan {
    std::vector<Distinct> distinct;
    std::vector<int32_t> slot_of;
    std::vector<std::unique_ptr<Job>> jobs;

    Plan() = default;
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
    ~Plan() {
        for (Distinct& d : distinct) {
            if (d.context != nullptr)
                d.plugin->destroy(d.context);
        }
    }
};

// Fills `plan` (empty) for `requests`.
void make_plan(std::span<const DigestRequest> requests, Plan& plan);

} // namespace digest_multi
