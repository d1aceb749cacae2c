#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "constants/table_location.h"
#include "constants/value_index.h"

namespace korvel {

// One entry of the constants table: a float and the name it stands for.
struct ConstListDescr {
    ConstListDescr* Prev = nullptr;  // the entry nearer the head; null at the head
    ConstListDescr* Next = nullptr;  // the entry farther from the head; null at the last entry
    float Value = 0.0f;
    std::string Name;  // exactly as it stood in the file; may be empty
};

// What one load of a constants file found, besides its entries.
struct ConstantsLoad {
    // The entries the load added.
    std::size_t entries = 0;
    // The file has LF line ends but no CR anywhere: written on a system whose lines end in LF
    // alone, it was read as one single line (an LF is an ordinary character), so it gave at
    // most one entry. The front ends warn about it; what was loaded stays as it is.
    bool readAsOneLine = false;
};

// The table of named constants, filled once from constants.ini and only read afterwards (so one
// table may serve several decodes at once). Entries stand in the reverse order of insertion: the
// entry added last is the head and wins a lookup. Lookups go through an index kept beside the
// list, which gives the same answer as walking the list from the head.
class ConstantsTable {
public:
    ConstantsTable() = default;
    ConstantsTable(const ConstantsTable&) = delete;
    ConstantsTable& operator=(const ConstantsTable&) = delete;
    ~ConstantsTable() { FreeConstants(); }

    // Loads the table defaultConstantsPath() names (see table_location.h).
    ConstantsLoad LoadConstants();
    // Loads the constants file at path, adding one entry per valid line in file order. Does not
    // empty the table first. Throws the file errors, "Floating point overflow" for a value too
    // large for a float, and "Constants file too large" past the limits of constants_limits.h;
    // the entries added before an error stay.
    ConstantsLoad LoadConstantsFrom(const std::string& path);

    // Makes a new head entry holding copies of name and value.
    void AddConstant(std::string_view name, float value);

    // Sets result to the name of the first entry from the head whose value equals value (+0 equals
    // -0, a NaN equals nothing) and whose name is not empty; else to the whole-number text of value.
    void ConstantName(float value, std::string& result) const;
    // The same, appending to out instead of replacing it.
    void appendConstantName(float value, std::string& out) const;
    // The name that wins the lookup of value, or the empty view when there is none (then the
    // text is the whole-number text of value). A name of at most kShortName bytes lies where
    // kShortName bytes may be read, for a copy of a fixed size. The view is valid until the
    // next AddConstant. Inline, with the index's probe: a decode looks names up by the million.
    std::string_view findConstantName(float value) const { return index_.find(indexKey(value)); }
    static constexpr std::size_t kShortName = ValueIndex::kInlineName;

    // Releases every entry; the table is then empty.
    void FreeConstants();

    const ConstListDescr* head() const { return ConstList; }
    bool empty() const { return ConstList == nullptr; }
    // The number of entries, those with an empty name included.
    std::size_t size() const { return size_; }

private:
    // The index key of a value: its bits, with negative zero folded onto zero so that the two
    // compare equal, as they do as floats. A NaN equals nothing: none is ever indexed, so its
    // bits find nothing.
    static std::uint32_t indexKey(float value) {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        return bits << 1 == 0 ? 0u : bits;
    }

    ConstListDescr* ConstList = nullptr;
    std::size_t size_ = 0;
    // Value bits (negative zero folded onto zero) to the name that wins the lookup.
    ValueIndex index_;
};

}  // namespace korvel
