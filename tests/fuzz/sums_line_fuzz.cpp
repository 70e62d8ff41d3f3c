// libFuzzer target of the checksum-line reader: any bytes as a sums file and as the Check tab's
// field. Whatever a line reads as must be written back by our writer and read again as the same
// name and checksum, and the reader must never take more than the line holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "workflows/checksum_line.h"
#include "workflows/sums_line.h"
#include "workflows/sums_verify.h"

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

void CheckRoundTrip(const SumsLine& line) {
    const std::optional<VerifyAttempt> tagged = AttemptOfTag(line.tag);
    // A tag of no digest of ours cannot be written back, nor its checksum as an untagged line
    // when no digest has its length.
    if (!line.tag.empty() && !tagged)
        return;
    const std::string written = tagged && !line.tag.empty()
                                    ? TaggedSumsLine(*tagged, line.checksum, line.name)
                                    : GnuSumsLine(line.checksum, line.name);
    Require(!written.empty() && written.back() == '\n');
    const SumsLineRead again =
        ReadSumsLine(std::string_view(written).substr(0, written.size() - 1), nullptr);
    Require(again.kind == SumsLineKind::Line);
    Require(again.line.name == line.name);
    Require(again.line.checksum == line.checksum);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // As a sums file.
    const SumsList list = ReadSumsText(text, "SHA256SUMS", "base");
    for (const SumsEntry& entry : list.entries) {
        Require(entry.lineNumber >= 1);
        if (entry.bad) {
            Require(!entry.problem.empty());
            continue;
        }
        Require(!entry.line.name.empty() && !entry.line.checksum.empty());
        Require(!entry.attempts.empty());
        if (!entry.line.escaped)
            Require(entry.line.name == entry.line.writtenName);
        CheckRoundTrip(entry.line);
    }
    LooksLikeSums(text);

    // As one line on its own, and as the Check tab's field.
    const SumsLineRead read = ReadSumsLine(text, nullptr);
    if (read.kind == SumsLineKind::Line) {
        Require(read.line.checksum.size() <= size && read.line.name.size() <= size);
        CheckRoundTrip(read.line);
    }
    const std::u16string field = Utf16Of(text);
    const CheckPlan plan = PlanCheck(field);
    Require(plan.checksum.size() <= field.size());
    for (const VerifyAttempt& allowed : plan.allowed) {
        bool among = false;
        for (const VerifyAttempt& attempt : plan.attempts)
            among = among || attempt.id == allowed.id;
        Require(among);
    }
    return 0;
}
