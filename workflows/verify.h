// The "Check Checksum" tab: which of the eleven digests of the file, if any, equals the text the
// user gave.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "digest/registry.h"
#include "ui/widget_ops.h"

// One verification attempt; `name` is what the verdict shows.
struct VerifyAttempt {
    const char* name;
    DigestAlgorithm algorithm;
    int32_t bits;
};

// Tried in this order, cheapest and most common first; the first match ends the series.
inline constexpr std::array<VerifyAttempt, 11> VERIFY_ATTEMPTS{{
    {"CRC32", DIGEST_CRC32, 0},
    {"MD5", DIGEST_MD5, 0},
    {"SHA1", DIGEST_SHA1, 0},
    {"SHA2 224", DIGEST_SHA2, 224},
    {"SHA2 256", DIGEST_SHA2, 256},
    {"SHA2 384", DIGEST_SHA2, 384},
    {"SHA2 512", DIGEST_SHA2, 512},
    {"SHA3 224", DIGEST_SHA3, 224},
    {"SHA3 256", DIGEST_SHA3, 256},
    {"SHA3 384", DIGEST_SHA3, 384},
    {"SHA3 512", DIGEST_SHA3, 512},
}};

// Background of the verdict label.
inline constexpr Colour VERIFY_COLOR_NEUTRAL{183, 219, 255}; // no verdict (also at start-up)
inline constexpr Colour VERIFY_COLOR_MATCH{0, 255, 0};       // an attempt matched
inline constexpr Colour VERIFY_COLOR_MISMATCH{255, 215, 0};  // nothing matched

// Sets the verdict label's text and background, and the status text to the same text.
void ShowVerifyResult(const std::u16string& text, Colour colour);
// One attempt: compares the digest of the file in StringCreateFile with StringExpected and, on a
// match, shows the verdict and sets the series' match flag.
void VerifyWith(const std::u16string& name, DigestAlgorithm algorithm, int32_t bits);
// Runs the attempts in order until one matches; "No file" when StringCreateFile is empty.
void OnCheck();
// Lets the user pick the file to check; it becomes the file of both tabs, the previous verdict
// is cleared and the file is generated.
void OnBrowseCheckFile();

// Removes spaces, tabs, CRs and LFs at both ends: a checksum copied from a web page or a
// terminal often carries them, and they never belong to a checksum.
std::u16string TrimChecksumText(std::u16string_view text);
// Whether `expected` (already trimmed) is the hexadecimal text `digest`, letters in either case.
// An empty digest means no digest could be made and never matches.
bool ChecksumTextMatches(std::u16string_view expected, std::u16string_view digest);
