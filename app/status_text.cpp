#include "app/status_text.h"

#include "ui/text.h"
#include "workflows/checksum_job.h"
#include "workflows/file_fields.h"

namespace {

// `text` with its middle left out, keeping `kept` code units in all (the first half rounded up
// before the mark), never cutting a surrogate pair.
std::u16string WithoutMiddle(std::u16string_view text, std::size_t kept) {
    std::size_t front = (kept + 1) / 2;
    std::size_t back = kept - front;
    if (front > 0 && IsHighSurrogate(text[front - 1]))
        --front;
    if (back > 0 && back < text.size() && IsHighSurrogate(text[text.size() - back - 1]))
        --back;
    return std::u16string(text.substr(0, front)) + STATUS_ELLIPSIS +
           std::u16string(text.substr(text.size() - back));
}

// The longest shortening of `part` (between `head` and `tail`) that fits; empty text when not
// even the mark alone fits.
std::u16string FitPart(std::u16string_view head, std::u16string_view part, std::u16string_view tail,
                       int width, const TextWidth& measure) {
    const auto candidate = [&](std::size_t kept) {
        return std::u16string(head) + WithoutMiddle(part, kept) + std::u16string(tail);
    };
    if (measure(candidate(0)) > width)
        return std::u16string();
    // The widest kept length that fits, by halving: a longer piece is never narrower.
    std::size_t low = 0;
    std::size_t high = part.size() > 0 ? part.size() - 1 : 0;
    while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        if (measure(candidate(mid)) <= width) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return candidate(low);
}

} // namespace

std::u16string StatusWithoutLineBreaks(std::u16string_view status) {
    std::u16string shown;
    shown.reserve(status.size());
    for (std::size_t i = 0; i < status.size(); ++i) {
        const char16_t c = status[i];
        if (c == u'\r' && i + 1 < status.size() && status[i + 1] == u'\n')
            continue; // the LF that follows stands for both
        if (c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029) {
            shown += u' ';
        } else {
            shown += c;
        }
    }
    return shown;
}

std::u16string StatusDisplayText(std::u16string_view status, int width, const TextWidth& measure) {
    const std::u16string text = StatusWithoutLineBreaks(status);
    if (!measure || measure(text) <= width)
        return text;
    const std::u16string path = StatusWithoutLineBreaks(CurrentFile().text);
    const std::size_t at = path.empty() ? std::u16string::npos : text.find(path);
    if (at != std::u16string::npos) {
        const std::u16string_view whole(text);
        std::u16string fitted =
            FitPart(whole.substr(0, at), path, whole.substr(at + path.size()), width, measure);
        if (!fitted.empty())
            return fitted;
    }
    std::u16string fitted = FitPart(u"", text, u"", width, measure);
    return fitted.empty() ? std::u16string(1, STATUS_ELLIPSIS) : fitted;
}

bool ChecksumPassRunning() {
    return ChecksumJobRunning();
}
