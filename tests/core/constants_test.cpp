// The constants table: the value-text grammar, reading constants.ini (line ends, Ctrl-Z, the
// split at the first comma, errors), the lookup, and where the file is looked for.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "constants/constants_limits.h"
#include "constants/constants_table.h"
#include "constants/number_text.h"
#include "constants/value_index.h"
#include "constants/value_text.h"
#include "tests/support/temp_dir.h"

namespace korvel {
namespace {

using testing::TempDir;

using Entries = std::vector<std::pair<float, std::string>>;

// The entries in file order, read from the end of the list back to the head, so that the Prev
// links are checked along with the Next links.
Entries entriesInFileOrder(const ConstantsTable& table) {
    // last trails one node behind e, which lets each Prev be checked, and ends on the tail, the
    // oldest entry. In an empty table it stays null and the second loop adds nothing.
    const ConstListDescr* last = nullptr;
    for (const ConstListDescr* e = table.head(); e != nullptr; e = e->Next) {
        EXPECT_EQ(e->Prev, last) << "broken Prev link";
        last = e;
    }
    Entries entries;
    for (const ConstListDescr* e = last; e != nullptr; e = e->Prev)
        entries.emplace_back(e->Value, e->Name);
    return entries;
}

std::string nameOf(const ConstantsTable& table, float value) {
    // ConstantName has to replace the string's content; text it merely appended to would still
    // show "stale".
    std::string result = "stale";
    table.ConstantName(value, result);
    return result;
}

// Loads text as a constants file into a fresh table; returns the error message, if any.
std::string load(ConstantsTable& table, const std::string& text) {
    // The folder must outlive the load that reads from it. Only Error is caught below, so any
    // other exception fails the test.
    TempDir dir;
    try {
        table.LoadConstantsFrom(dir.write("constants.ini", text));
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

// ---- The value text before the comma ----

enum class Outcome { kNumber, kInvalid, kOverflow };

// value counts only in kNumber rows; for the other outcomes it keeps its default and is not
// compared.
struct ValueRow {
    std::string text;
    Outcome outcome;
    float value = 0.0f;
};

TEST(ValueText, ReadsExactlyTheNumberForms) {
    constexpr float kMinusZero = -0.0f;
    // The mantissa may lack digits, so "." and "e5" are zero, but an exponent needs at least one,
    // so "1e" and "1e+" are invalid. Leading spaces are skipped; a leading tab or a trailing space
    // is not. At the small end 1e-45 rounds to the smallest denormal, about 1.4e-45, while 1e-50
    // becomes zero and keeps its sign.
    const ValueRow rows[] = {
        {"0", Outcome::kNumber, 0.0f},
        {"-0", Outcome::kNumber, kMinusZero},
        {"+0", Outcome::kNumber, 0.0f},
        {"7", Outcome::kNumber, 7.0f},
        {"   12", Outcome::kNumber, 12.0f},
        {"+3", Outcome::kNumber, 3.0f},
        {"-2.5", Outcome::kNumber, -2.5f},
        {"007.250", Outcome::kNumber, 7.25f},
        {".", Outcome::kNumber, 0.0f},
        {"-.", Outcome::kNumber, kMinusZero},
        {".5", Outcome::kNumber, 0.5f},
        {"5.", Outcome::kNumber, 5.0f},
        {"e5", Outcome::kNumber, 0.0f},
        {"E5", Outcome::kNumber, 0.0f},
        {".e-5", Outcome::kNumber, 0.0f},
        {"1e3", Outcome::kNumber, 1000.0f},
        {"1E+3", Outcome::kNumber, 1000.0f},
        {"25e-1", Outcome::kNumber, 2.5f},
        {"1.5e2", Outcome::kNumber, 150.0f},
        {"0.1", Outcome::kNumber, 0.1f},
        {"0.1000000000000000000000001", Outcome::kNumber, 0.1f},
        {"3.4028235e38", Outcome::kNumber, FLT_MAX},
        {"-3.4028235e38", Outcome::kNumber, -FLT_MAX},
        {"1e-45", Outcome::kNumber, std::numeric_limits<float>::denorm_min()},
        {"1e-50", Outcome::kNumber, 0.0f},
        {"-1e-50", Outcome::kNumber, kMinusZero},
        {"0e999999", Outcome::kNumber, 0.0f},
        {"1e-999999", Outcome::kNumber, 0.0f},
        // Powers of ten beyond the extended range, on digits that bring the value back in.
        {"1" + std::string(4000, '0') + "e-4000", Outcome::kNumber, 1.0f},
        {"0.00" + std::string(4932, '1'), Outcome::kNumber, 0.00111111111f},

        {"", Outcome::kInvalid},
        {"   ", Outcome::kInvalid},
        {"+", Outcome::kInvalid},
        {" -", Outcome::kInvalid},
        {"\t1", Outcome::kInvalid},
        {"1 ", Outcome::kInvalid},
        {"1e", Outcome::kInvalid},
        {"1e+", Outcome::kInvalid},
        {"e", Outcome::kInvalid},
        {".e", Outcome::kInvalid},
        {"1.2.3", Outcome::kInvalid},
        {"--1", Outcome::kInvalid},
        {"+-1", Outcome::kInvalid},
        {"1-", Outcome::kInvalid},
        {"0x10", Outcome::kInvalid},
        {"1e5.0", Outcome::kInvalid},
        {"1 e5", Outcome::kInvalid},
        {"1e 5", Outcome::kInvalid},
        {"1f", Outcome::kInvalid},
        {"ONE", Outcome::kInvalid},

        {"1e39", Outcome::kOverflow},
        {"-1e39", Outcome::kOverflow},
        {"3.5e38", Outcome::kOverflow},
        {"1e99999999999999999999", Outcome::kOverflow},
        // More digits than extended precision can accumulate overflow on the way.
        {"0." + std::string(4940, '9'), Outcome::kOverflow},
    };
    for (const ValueRow& row : rows) {
        const std::string shown = row.text.size() > 40 ? row.text.substr(0, 40) + "..." : row.text;
        // A value no row expects, so an untouched variable can be told from a parsed one.
        float value = 12345.0f;
        try {
            const bool valid = parseValueText(row.text, value);
            EXPECT_EQ(valid, row.outcome == Outcome::kNumber) << '"' << shown << '"';
            if (valid && row.outcome == Outcome::kNumber) {
                // Compared by bits, because 0.0f == -0.0f would hide a lost minus sign.
                EXPECT_EQ(std::bit_cast<std::uint32_t>(value),
                          std::bit_cast<std::uint32_t>(row.value))
                    << '"' << shown << "\" gave " << value;
            }
        } catch (const Error& error) {
            EXPECT_EQ(row.outcome, Outcome::kOverflow) << '"' << shown << "\" threw";
            EXPECT_EQ(error.what(), kFloatingPointOverflow);
        }
        if (row.outcome == Outcome::kOverflow) {
            EXPECT_EQ(value, 12345.0f) << '"' << shown << "\" changed the value";
        }
    }
}

// ---- Reading constants.ini ----

TEST(ConstantsLoader, LinesEndInCrLfOrCrAloneAndCtrlZEndsTheFile) {
    // Texts with Ctrl-Z are built from separate literals where a hex digit follows, as "\x1a3"
    // would be read as one longer escape. In the case with an empty line, the first CR ends "1,A",
    // the CR LF after it ends an empty line, and the lone LF stays in the name "B\n".
    const struct {
        const char* what;
        std::string text;
        Entries entries;
    } cases[] = {
        {"empty file", "", {}},
        {"blank lines only", "\r\n\r\n\r", {}},
        {"CR LF, CR alone, no end on the last line",
         "1,A\r\n2,B\r3,C",
         {{1.0f, "A"}, {2.0f, "B"}, {3.0f, "C"}}},
        {"LF alone is an ordinary character", "1,ONE\n2,TWO\n", {{1.0f, "ONE\n2,TWO\n"}}},
        {"CR then CR LF is an empty line between",
         "1,A\r\r\n2,B\n\r\n",
         {{1.0f, "A"}, {2.0f, "B\n"}}},
        {"Ctrl-Z at the start of the third line",
         std::string("1,A\r\n2,B\r\n\x1a") + "3,C\r\n",
         {{1.0f, "A"}, {2.0f, "B"}}},
        {"Ctrl-Z inside a line ends it", "1,A\r\n2,B\x1a,C\r\n3,D", {{1.0f, "A"}, {2.0f, "B"}}},
        {"Ctrl-Z first",
         "\x1a"
         "1,A",
         {}},
    };
    for (const auto& c : cases) {
        ConstantsTable table;
        EXPECT_EQ(load(table, c.text), "") << c.what;
        EXPECT_EQ(entriesInFileOrder(table), c.entries) << c.what;
    }
}

TEST(ConstantsLoader, SplitsAtTheFirstCommaAndKeepsTheNameVerbatim) {
    ConstantsTable table;
    // Five of these ten lines are dropped without an error: "4 ", "\t5" and the remark's text are
    // not numbers, one line has no comma, and one has nothing before it. The last literal has an
    // explicit length of 7, since it contains a zero byte that would otherwise end it.
    const std::string text =
        "3,A,B\r\n"
        "3, SPACED \r\n"
        "3,\r\n"
        "   4,X\r\n"
        "4 ,space before the comma\r\n"
        "\t5,leading TAB\r\n"
        "no comma\r\n"
        "; a remark, with a comma\r\n"
        ",no value\r\n" +
        std::string("6,\xE9t\xE9\0\x7F", 7);
    EXPECT_EQ(load(table, text), "");
    // The three entries for 3 all stay in the list: a repeated value replaces nothing, and even
    // the empty name is stored.
    const Entries expected = {{3.0f, "A,B"},
                              {3.0f, " SPACED "},
                              {3.0f, ""},
                              {4.0f, "X"},
                              {6.0f, std::string("\xE9t\xE9\0\x7F", 5)}};
    EXPECT_EQ(entriesInFileOrder(table), expected);
}

TEST(ConstantsLoader, LinesOverTheLengthLimitAreSkippedWhereverTheyEnd) {
    constexpr std::size_t kLimit = kMaxConstantsLineBytes;
    // The value and comma take two bytes of each line.
    const std::string atLimit(kLimit - 2, 'a');
    const std::string overLimit(kLimit - 1, 'o');
    const std::string farOver(200'000, 'v');
    // With a CR as the 65536th byte and its LF the next, a line end across the read buffer.
    const std::string acrossBuffer(65536 - 3, 'n');
    const struct {
        const char* what;
        std::string text;
        Entries entries;
    } cases[] = {
        {"exactly the limit", "1," + atLimit + "\r\n9,N", {{1.0f, atLimit}, {9.0f, "N"}}},
        {"one byte over, ended by CR LF", "1," + overLimit + "\r\n9,N", {{9.0f, "N"}}},
        {"far over, ended by CR alone", "1," + farOver + "\r9,N", {{9.0f, "N"}}},
        {"far over as the last line", "9,N\r\n1," + farOver, {{9.0f, "N"}}},
        {"far over, ended by Ctrl-Z", "9,N\r\n1," + farOver + "\x1a", {{9.0f, "N"}}},
        {"line end across the read buffer",
         "1," + acrossBuffer + "\r\n2,B\r\n",
         {{1.0f, acrossBuffer}, {2.0f, "B"}}},
    };
    for (const auto& c : cases) {
        ConstantsTable table;
        EXPECT_EQ(load(table, c.text), "") << c.what;
        EXPECT_TRUE(entriesInFileOrder(table) == c.entries) << c.what;
    }
}

TEST(ConstantsLoader, OverflowStopsTheLoadKeepingTheEarlierEntries) {
    ConstantsTable table;
    // The second line throws, so 2,B is never read, and looking up 2 gives the plain number.
    EXPECT_EQ(load(table, "1,A\r\n1e39,BIG\r\n2,B\r\n"), kFloatingPointOverflow);
    EXPECT_EQ(entriesInFileOrder(table), (Entries{{1.0f, "A"}}));
    EXPECT_EQ(nameOf(table, 2.0f), "2");
}

TEST(ConstantsLoader, FileThatCannotBeReadNamesTheCauseAndLoadsNothing) {
    // An existing but empty folder gives the three causes: a file absent from it, a folder absent
    // from it, and the folder itself opened as a file.
    TempDir dir;
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {dir.file("constants.ini"), "File not found"},
        {dir.file("missing/constants.ini"), "Invalid filename"},
        {dir.path(), "File access denied"},
    };
    for (const auto& c : cases) {
        ConstantsTable table;
        try {
            table.LoadConstantsFrom(c.path);
            // Without this, a load that throws nothing would skip the message check unnoticed.
            ADD_FAILURE() << c.path << " loaded";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), c.message) << c.path;
        }
        EXPECT_TRUE(table.empty()) << c.path;
    }
}

TEST(ConstantsLoader, TableBesideTheRunningExecutable) {
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(constantsPathBesideExecutable(),
              (executable.parent_path() / "constants.ini").string());
    // The build puts a constants.ini beside every program; it must load.
    ConstantsTable table;
    EXPECT_NO_THROW(table.LoadConstantsFrom(constantsPathBesideExecutable()));
}

// A file whose lines end in LF alone loads as one line, as always; the load says so, for the
// front ends to warn. One CR anywhere means the file does use CR line ends.
TEST(ConstantsLoader, SaysWhenAFileHasLfLineEndsWithoutCr) {
    const struct {
        const char* what;
        std::string text;
        bool readAsOneLine;
        std::size_t entries;
    } cases[] = {
        {"LF line ends", "1,ONE\n2,TWO\n", true, 1},
        {"a single line ended by LF", "1,ONE\n", true, 1},
        {"LF in a file of no valid line", "one\ntwo\n", true, 0},
        {"CR LF line ends", "1,ONE\r\n2,TWO\r\n", false, 2},
        {"CR line ends with an LF inside a name", "1,O\nE\r2,TWO", false, 2},
        {"no line end at all", "1,ONE", false, 1},
        {"empty", "", false, 0},
        {"LF only after the Ctrl-Z", "1,ONE\x1a\n2,TWO\n", false, 1},
        // The LF in the first 64 KiB read, the CR in the next (so the first line is too long to
        // be a constant).
        {"CR far into the file", "1,A\n" + std::string(70'000, 'a') + "\r2,TWO", false, 1},
    };
    for (const auto& c : cases) {
        TempDir dir;
        ConstantsTable table;
        const ConstantsLoad load = table.LoadConstantsFrom(dir.write("constants.ini", c.text));
        EXPECT_EQ(load.readAsOneLine, c.readAsOneLine) << c.what;
        EXPECT_EQ(load.entries, c.entries) << c.what;
        EXPECT_EQ(table.size(), c.entries) << c.what;
    }
    ConstantsTable table;
    EXPECT_EQ(load(table, "1,ONE\n2,TWO\n"), "");
    EXPECT_EQ(entriesInFileOrder(table), (Entries{{1.0f, "ONE\n2,TWO\n"}}));
}

// ---- Looking names up ----

TEST(ConstantsLookup, LastLineWinsAndEmptyNamesArePassedOver) {
    ConstantsTable table;
    // New entries go to the head of the list, so the later line is found first. For 3 that is
    // BETA; for 5 the newest name is empty, so the search goes on to FIVE; 7 has only an empty
    // name and gives its number.
    EXPECT_EQ(load(table, "3,ALPHA\r\n5,FIVE\r\n3,BETA\r\n5,\r\n7,\r\n"), "");
    EXPECT_EQ(nameOf(table, 3.0f), "BETA");
    EXPECT_EQ(nameOf(table, 5.0f), "FIVE");
    EXPECT_EQ(nameOf(table, 7.0f), "7");
    // No entry has 2.5, and the fallback text is a whole number, the half rounded up.
    EXPECT_EQ(nameOf(table, 2.5f), "3");
    std::string out = "x=";
    table.appendConstantName(3.0f, out);
    EXPECT_EQ(out, "x=BETA");
}

TEST(ConstantsLookup, ComparesFloatsExactlyWithPlusZeroEqualToMinusZero) {
    ConstantsTable table;
    EXPECT_EQ(load(table, "-0,Z\r\n0.1,TENTH\r\n"), "");
    EXPECT_EQ(nameOf(table, 0.0f), "Z");
    EXPECT_EQ(nameOf(table, -0.0f), "Z");
    EXPECT_EQ(nameOf(table, 0.1f), "TENTH");
    // The neighbouring floats on either side of 0.1f are one step away and must not match; they
    // fall back to "0".
    EXPECT_EQ(nameOf(table, std::nextafter(0.1f, 1.0f)), "0");
    EXPECT_EQ(nameOf(table, std::nextafter(0.1f, 0.0f)), "0");
    EXPECT_EQ(nameOf(table, -std::numeric_limits<float>::infinity()), "-Inf");
}

// The lookup must give what walking the list from the head gives, whatever the table holds.
TEST(ConstantsLookup, AgreesWithAWalkOfTheListFromTheHead) {
    std::mt19937 random(7);
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 2.5f, 1e30f, -3.0f};
    ConstantsTable table;
    for (int i = 0; i < 200; ++i) {
        const float value = values[random() % std::size(values)];
        // Every third name is empty, which a lookup passes over.
        table.AddConstant(random() % 3 == 0 ? std::string() : std::to_string(i), value);
    }
    for (const float value : values) {
        std::string walked;
        // The walk stops at the first match with a name; an empty name leaves walked empty, so the
        // loop goes on.
        for (const ConstListDescr* e = table.head(); e != nullptr && walked.empty(); e = e->Next)
            if (e->Value == value) walked = e->Name;
        if (walked.empty()) walked = wholeText(value);
        EXPECT_EQ(nameOf(table, value), walked) << value;
    }
}

// No set of values can pile up in the index: lookups, found or not, look at a slot or two on
// average and never at a long run, whatever the values. Each set here would defeat some hash.
TEST(ConstantsLookup, NoSetOfValuesPilesUpInTheIndex) {
    constexpr std::uint32_t kKeys = 20000;
    // The inverse of 2654435769 modulo 2^32: the keys i * kInverse have the products 1, 2, 3...
    // with that multiplier, whose top bits are all zero.
    constexpr std::uint32_t kInverse = 0x144CBC89u;
    static_assert(kInverse * 2654435769u == 1u);
    const struct {
        const char* what;
        std::uint32_t (*key)(std::uint32_t i);
    } sets[] = {
        {"products 1, 2, 3... with a fixed multiplier",
         [](std::uint32_t i) { return i * kInverse; }},
        {"whole numbers", [](std::uint32_t i) { return std::bit_cast<std::uint32_t>(float(i)); }},
        {"only the top bits differ", [](std::uint32_t i) { return i << 16; }},
        {"only the low bits differ", [](std::uint32_t i) { return 0x3F800000u + i; }},
        {"small numbers in every byte",
         [](std::uint32_t i) {
             return i % 12 | i / 12 % 12 << 8 | i / 144 % 12 << 16 | i / 1728 << 24;
         }},
    };
    const std::string name = "N";
    for (const auto& set : sets) {
        ValueIndex index;
        for (std::uint32_t i = 1; i <= kKeys; ++i) index.set(set.key(i), name);
        // The keys in the index, and as many that are not.
        std::size_t probes = 0;
        std::size_t most = 0;
        std::uint32_t wrong = 0;
        for (std::uint32_t i = 1; i <= 2 * kKeys; ++i) {
            const std::size_t count = index.probeCount(set.key(i));
            probes += count;
            most = std::max(most, count);
            if (index.find(set.key(i)) != (i <= kKeys ? std::string_view(name) : "")) ++wrong;
        }
        EXPECT_LT(probes, 2 * kKeys * 3) << set.what;
        EXPECT_LE(most, ValueIndex::kLongestRun + 1) << set.what;
        EXPECT_EQ(wrong, 0u) << set.what;
    }
}

TEST(ConstantsLookup, FreedTableNamesNothingAndCanBeFilledAgain) {
    ConstantsTable table;
    EXPECT_EQ(load(table, "3,THREE\r\n"), "");
    table.FreeConstants();
    EXPECT_TRUE(table.empty());
    // Freeing has to reach whatever the lookup uses, not just the list, or THREE would still come
    // back here.
    EXPECT_EQ(nameOf(table, 3.0f), "3");
    table.AddConstant("AGAIN", 3.0f);
    EXPECT_EQ(nameOf(table, 3.0f), "AGAIN");
}

}  // namespace
}  // namespace korvel
