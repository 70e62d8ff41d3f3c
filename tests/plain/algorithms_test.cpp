// The algorithm table: every spelling of a row leads back to that row and to no other, and the
// views the windows use (the Create tab's rows, the Check tab's attempts) agree with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "digest/registry.h"
#include "ui/algorithms.h"
#include "ui/checksum_rows.h"

namespace {

TEST(AlgorithmTable, EverySpellingNamesItsOwnRow) {
    register_all_digests();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "orvane-algorithm-table-test";
    std::ofstream(file, std::ios::binary) << "abc";
    std::set<std::string> seen;
    for (const Algorithm& row : ALGORITHMS) {
        SCOPED_TRACE(row.verdictName);
        EXPECT_EQ(&AlgorithmOf(row.id), &row);
        EXPECT_EQ(AlgorithmOfDigest(row.algorithm, row.bits), &row);
        // The engine makes a digest of the length the table gives.
        EXPECT_EQ(digest_file(file, row.algorithm, row.bits).size(), row.textLength);
        for (const char* name : {row.tag, row.otherTag, row.writtenName, row.commandName}) {
            if (name == nullptr)
                continue;
            EXPECT_EQ(AlgorithmOfName(name), &row) << name;
            // Letter case, '-' and '_' do not count.
            std::string loose;
            for (const char c : std::string(name))
                loose += c == '-' ? '_' : char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            EXPECT_EQ(AlgorithmOfName(loose), &row) << loose;
        }
        // No two rows share a spelling in one column.
        int column = 0;
        for (const char* text :
             {row.verdictName, row.listEntry, row.caption, row.tag, row.commandName})
            EXPECT_TRUE(seen.insert(std::to_string(column++) + "|" + text).second) << text;
    }
    for (const char* none : {"", "SHA", "SHA2", "SHA3", "SHA-3", "BLAKE2b", "SHA512t256", "MD"})
        EXPECT_EQ(AlgorithmOfName(none), nullptr) << none;
    EXPECT_EQ(AlgorithmOfDigest(DIGEST_SHA2, 0), &AlgorithmOf(AlgorithmId::Sha2_256));
    std::filesystem::remove(file);
}

TEST(AlgorithmTable, CreateRowsAreTheTablesRowsWithAReportLabel) {
    EXPECT_EQ(CreateRowCount(), CHECKSUM_ROWS.size());
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        const Algorithm& algorithm = AlgorithmOf(row.id);
        EXPECT_STREQ(row.reportLabel, algorithm.reportLabel);
        EXPECT_EQ(row.algorithm, algorithm.algorithm);
        EXPECT_EQ(row.bits, algorithm.bits);
    }
}

} // namespace
