// Fuzz target: arbitrary bytes loaded as constants.ini.
//
// The bytes are written to an in-memory file and loaded through the real loader. The result is
// checked against a plain reading of the same bytes done here: the file split into lines by
// its rules (CR LF or a lone CR ends a line, an LF alone is a character, the first Ctrl-Z ends
// the file), lines over the length limit passed over, each other line split at its first comma,
// and the value text checked against the value syntax. The target aborts when
//  - the load fails with anything but "Floating point overflow" or "Constants file too large",
//    or with either at another line than the first whose value is too large, or than the first
//    past the limits of the file's size and of its entries;
//  - the entries, from the last to the head, are not the valid lines in file order with their
//    names, or the list's Prev links do not mirror its Next links;
//  - the loader and this syntax disagree on which value texts are numbers, a number does not
//    carry the sign bit of its sign, or its value is more than one float step away from the
//    correctly rounded one;
//  - a lookup disagrees with a walk of the list from the head.

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "constants/constants_limits.h"
#include "constants/constants_table.h"
#include "constants/value_text.h"
#include "fuzz/memory_file.h"

namespace {

using korvel::ConstantsTable;
using korvel::ConstListDescr;

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "%s: \"%.*s\"\n", what,
                 static_cast<int>(detail.size() > 200 ? 200 : detail.size()), detail.data());
    std::abort();
}

// The lines of the file by its rules.
struct Lines {
    std::vector<std::string_view> lines;
    bool tooLarge = false;  // the text goes on past the size limit after the last of lines
};

Lines splitLines(std::string_view bytes) {
    const std::size_t end = bytes.find('\x1A');
    if (end != std::string_view::npos) bytes = bytes.substr(0, end);
    Lines split;
    // Past the size limit only the lines ended within it count; the one cut there does not.
    split.tooLarge = bytes.size() > korvel::kMaxConstantsFileBytes;
    if (split.tooLarge) bytes = bytes.substr(0, korvel::kMaxConstantsFileBytes);
    std::size_t start = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] != '\r') continue;
        split.lines.push_back(bytes.substr(start, at - start));
        if (at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
        start = at + 1;
    }
    // A last line needs no line end; with a Ctrl-Z, the text before it forms the last line.
    if (!split.tooLarge && (start < bytes.size() || end != std::string_view::npos))
        split.lines.push_back(bytes.substr(start));
    return split;
}

// A value text taken apart by the syntax: spaces, sign, digits, point and digits, exponent.
struct ValueSyntax {
    bool valid = false;
    bool negative = false;
    std::string whole;
    std::string fraction;
    bool negativeExponent = false;
    std::string exponent;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string digitRun(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    return std::string(text.substr(start, at - start));
}

ValueSyntax readSyntax(std::string_view text) {
    ValueSyntax syntax;
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string_view::npos) return syntax;
    if (text[at] == '+' || text[at] == '-') syntax.negative = text[at++] == '-';
    if (at == text.size()) return syntax;
    syntax.whole = digitRun(text, at);
    if (at < text.size() && text[at] == '.') syntax.fraction = digitRun(text, ++at);
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            syntax.negativeExponent = text[at++] == '-';
        syntax.exponent = digitRun(text, at);
        if (syntax.exponent.empty()) return syntax;
    }
    syntax.valid = at == text.size();
    return syntax;
}

// The value rounded once, correctly, from the exact decimal, when the text is in the range where
// the loader's extended-precision arithmetic has to get within one float step of it: its digits
// fit the extended range before scaling and its power of ten stays below 5120 in magnitude.
// Returns false outside that range.
bool correctlyRounded(const ValueSyntax& syntax, long double& value) {
    const std::size_t digitCount = syntax.whole.size() + syntax.fraction.size();
    if (digitCount > 4900 || syntax.exponent.size() > 6) return false;
    const long exponent = syntax.exponent.empty() ? 0 : std::stol(syntax.exponent);
    const long power = (syntax.negativeExponent ? -exponent : exponent) -
                       static_cast<long>(syntax.fraction.size());
    if (power <= -5120 || power >= 5120) return false;
    // Written so that strtold reads it: a digit on both sides of the point.
    const std::string text = "0" + syntax.whole + "." + syntax.fraction + "0e" +
                             (syntax.negativeExponent ? "-" : "") + std::to_string(exponent);
    value = std::strtold(text.c_str(), nullptr);
    return true;
}

void checkValue(std::string_view valueText, const ValueSyntax& syntax, bool overflowed,
                float value) {
    long double exact = 0;
    if (!correctlyRounded(syntax, exact)) return;
    // One float step below the largest float: anything from there on may round either way.
    const long double edge = std::nextafter(FLT_MAX, 0.0f);
    if (overflowed) {
        if (exact < edge) fail("overflow reported for a value that fits", valueText);
        return;
    }
    if (std::signbit(value) != syntax.negative) fail("wrong sign", valueText);
    const float magnitude = std::fabs(value);
    const long double below = std::nextafter(magnitude, 0.0f);
    // Past the largest float, one step is where the next float would be, 2^128.
    const long double above =
        magnitude == FLT_MAX ? std::ldexp(1.0L, 128) : std::nextafter(magnitude, INFINITY);
    if (exact < below || exact > above) fail("value more than one float step off", valueText);
}

struct Expected {
    std::vector<std::string_view> names;  // in file order
    std::vector<std::string_view> valueTexts;
    std::string_view error;  // empty for none
};

// The entries the loader must make, with the parser's verdict checked line by line.
Expected expectedEntries(std::string_view bytes) {
    Expected expected;
    const Lines split = splitLines(bytes);
    for (std::string_view line : split.lines) {
        if (line.size() > korvel::kMaxConstantsLineBytes) continue;
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos) continue;
        const std::string_view valueText = line.substr(0, comma);
        const ValueSyntax syntax = readSyntax(valueText);
        float value = 0;
        bool parsed = false;
        bool overflowed = false;
        try {
            parsed = korvel::parseValueText(valueText, value);
        } catch (const korvel::Error& error) {
            if (error.what() != korvel::kFloatingPointOverflow)
                fail("unexpected error", error.what());
            parsed = overflowed = true;
        }
        if (parsed != syntax.valid) fail("value syntax disagrees", valueText);
        if (!parsed) continue;
        checkValue(valueText, syntax, overflowed, value);
        if (overflowed || expected.names.size() == korvel::kMaxConstants) {
            expected.error =
                overflowed ? korvel::kFloatingPointOverflow : korvel::kConstantsFileTooLarge;
            return expected;
        }
        expected.names.push_back(line.substr(comma + 1));
        expected.valueTexts.push_back(valueText);
    }
    if (split.tooLarge) expected.error = korvel::kConstantsFileTooLarge;
    return expected;
}

// The lookup as a walk of the list from the head.
std::string walkedName(const ConstantsTable& table, float value) {
    for (const ConstListDescr* entry = table.head(); entry != nullptr; entry = entry->Next) {
        if (entry->Value == value && !entry->Name.empty()) return entry->Name;
    }
    std::string whole;
    ConstantsTable().ConstantName(value, whole);
    return whole;
}

void checkTable(const ConstantsTable& table, const Expected& expected) {
    std::vector<const ConstListDescr*> entries;
    const ConstListDescr* previous = nullptr;
    for (const ConstListDescr* entry = table.head(); entry != nullptr; entry = entry->Next) {
        if (entry->Prev != previous) fail("Prev does not mirror Next");
        entries.push_back(entry);
        previous = entry;
    }
    if (entries.size() != expected.names.size()) fail("wrong number of entries");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ConstListDescr& entry = *entries[entries.size() - 1 - i];
        if (entry.Name != expected.names[i]) fail("wrong name", entry.Name);
        float value = 0;
        korvel::parseValueText(expected.valueTexts[i], value);
        if (std::bit_cast<std::uint32_t>(value) != std::bit_cast<std::uint32_t>(entry.Value)) {
            fail("wrong value", expected.valueTexts[i]);
        }
    }

    std::vector<float> probes = {0.0f, -0.0f, 1.0f, NAN};
    for (const ConstListDescr* entry : entries) probes.push_back(entry->Value);
    std::string name;
    for (float probe : probes) {
        table.ConstantName(probe, name);
        if (name != walkedName(table, probe)) fail("lookup disagrees with the list", name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static korvel::fuzz::MemoryFile file;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    file.replace(bytes);

    ConstantsTable table;
    std::string error;
    try {
        table.LoadConstantsFrom(file.path());
    } catch (const korvel::Error& thrown) {
        error = thrown.what();
        if (error != korvel::kFloatingPointOverflow && error != korvel::kConstantsFileTooLarge)
            fail("unexpected error", error);
    }
    const Expected expected = expectedEntries(bytes);
    if (error != expected.error) fail("an error where none was due, or another one", error);
    checkTable(table, expected);
    return 0;
}
