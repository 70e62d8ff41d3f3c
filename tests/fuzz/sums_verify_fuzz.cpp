// libFuzzer target of the sums verifier over a tree of small files: any bytes as a sums file,
// read whole and a piece at a time from disk (the two must give the same lines), then checked
// against the tree. Every result must agree with the digests of the files themselves: OK only
// when one of the line's digests of the named file is its checksum, FAILED only when none is,
// MISSING only for a name the tree does not hold, and one result per line, in order.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "digest/registry.h"
#include "workflows/sums_verify.h"

namespace {

std::filesystem::path g_tree;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

char Fold(char c) {
    return (c >= 'A' && c <= 'F') ? char(c - 'A' + 'a') : c;
}

bool SameHex(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != b[i])
            return false;
    }
    return true;
}

std::string Describe(const SumsEntry& entry) {
    return std::to_string(entry.lineNumber) + (entry.bad ? " bad " : " ") + entry.line.name + " " +
           entry.line.checksum + " " + entry.problem;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    register_all_digests();
    char pattern[] = "/tmp/sums_verify_fuzz.XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        Fail("no temporary folder");
    g_tree = pattern;
    // A few small files whose names the corpus can find: plain, with a blank, in a folder,
    // empty, and one holding a backslash.
    const char* files[][2] = {
        {"a", "abc"}, {"b c", "x"}, {"sub/d", "dddd"}, {"empty", ""}, {"e\\f", "e"}};
    for (const auto& file : files) {
        const std::filesystem::path path = g_tree / file[0];
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << file[1];
    }
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_tree, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SumsList list = ReadSumsText(text, "CHECKSUMS", g_tree);

    // The same text from disk, a piece at a time.
    const std::filesystem::path file =
        g_tree.parent_path() / (g_tree.filename().string() + ".sums");
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(text.data(), std::streamsize(size));
    SumsFileReader reader;
    std::string error;
    if (!reader.Open(file, true, &error))
        Fail("cannot open the sums file: " + error);
    SumsEntry entry;
    std::size_t n = 0;
    while (reader.Next(&entry, &error)) {
        if (n >= list.entries.size() || Describe(entry) != Describe(list.entries[n]))
            Fail("read a piece at a time, line " + std::to_string(entry.lineNumber) + " differs");
        ++n;
    }
    if (n != list.entries.size() || !error.empty())
        Fail("read a piece at a time: " + std::to_string(n) + " lines of " +
             std::to_string(list.entries.size()) + " " + error);

    // Names outside the tree could be anything on the machine (a device, /proc): left out.
    std::erase_if(list.entries, [](const SumsEntry& e) {
        return e.outside || (!e.bad && e.line.name.find("..") != std::string::npos);
    });
    std::size_t expected = 0;
    VerifySums(list, [&](std::size_t index, const SumsResult& result) {
        if (index != expected++)
            Fail("results out of order");
        const SumsEntry& e = list.entries[index];
        if (e.bad) {
            if (result.kind != SumsResultKind::BadLine)
                Fail("a bad line checked: " + Describe(e));
            return;
        }
        const std::filesystem::path path = g_tree / PathOfUtf8(e.line.name);
        std::error_code code;
        const bool regular = std::filesystem::is_regular_file(path, code);
        bool matches = false;
        for (const VerifyAttempt& attempt : e.attempts) {
            if (regular &&
                SameHex(e.line.checksum, digest_file(path, attempt.algorithm, attempt.bits)))
                matches = true;
        }
        switch (result.kind) {
        case SumsResultKind::Ok:
            if (!matches)
                Fail("OK without a match: " + Describe(e));
            break;
        case SumsResultKind::Failed:
            if (matches || !regular)
                Fail("FAILED beside a match or no file: " + Describe(e));
            break;
        case SumsResultKind::Missing:
            if (std::filesystem::exists(std::filesystem::symlink_status(path, code)))
                Fail("MISSING for a file that is there: " + Describe(e));
            break;
        case SumsResultKind::Unreadable:
            if (regular)
                Fail("UNREADABLE for a file of the tree: " + Describe(e) + " " + result.detail);
            break;
        default:
            Fail("a result of no kind: " + Describe(e));
        }
    });
    if (expected != list.entries.size())
        Fail("a line without a result");
    return 0;
}
