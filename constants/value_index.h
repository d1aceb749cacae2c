#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace korvel {

// A map from a float's bits to a name, for the constant lookups of a decode: open addressing
// with linear probing in a power-of-two table of keys, each with the number of its name in a
// dense array beside it, which holds the name itself when it is short: a lookup that finds its
// key at home reads 8 bytes of the table and the 28 of the name.
//
// Small tables, the usual few hundred names, are kept at most an eighth full: then almost every
// key sits in its home slot and almost every value without a name finds its home slot free, so
// the probe loop is left at its first step, and a decode's lookups, which come in no order a
// branch predictor could learn, rarely guess wrong (at half load many keys sit further on, and
// a lookup of each costs a wrong guess). A table past kSparseSlots slots is kept at most half
// full instead, so that the largest tables a load can make stay small.
//
// Two hashes. First a fixed multiplicative one (Fibonacci hashing): a multiply and a shift, and
// it spreads the even steps of ordinary values (whole numbers, floats of one binade) evenly.
// But a file can hold values chosen to pile up under any fixed hash, which makes loads and
// lookups quadratic. So every insert measures the run of filled slots it lands in, and once a
// run grows past kLongestRun the index moves for good to simple tabulation over random tables
// drawn for it: linear probing under that hash takes a constant expected number of probes for
// any set of keys. Until then no lookup looks at more than kLongestRun + 1 slots. What a
// lookup finds depends on neither hash: only where the keys sit does.
class ValueIndex {
public:
    // Makes key map to name (replacing what it mapped to). name must not be empty, must be
    // shorter than 4 GiB, and its bytes must stay where they are for as long as the index
    // holds them.
    void set(std::uint32_t key, std::string_view name);
    // The name key maps to; empty when it maps to none. A name of at most kInlineName bytes is
    // kept by the index itself, and the view then points there, where kInlineName bytes may be
    // read, so that a caller may copy that many at once. The view is valid until the next set.
    std::string_view find(std::uint32_t key) const {
        if (used_ == 0) return {};
        std::size_t slot = tables_ == nullptr ? fixedHome(key) : tabulatedHome(key);
        for (;; slot = (slot + 1) & mask_) {
            const Slot& here = slots_[slot];
            if (here.name == 0) return {};
            if (here.key == key) return names_[here.name - 1].view();
        }
    }
    bool empty() const { return used_ == 0; }
    // How many slots a lookup of key looks at, the last one included: how well keys spread.
    std::size_t probeCount(std::uint32_t key) const;
    // Empties the index; it keeps its hash.
    void clear();

    // The longest run of filled slots the fixed hash may make: twice the longest that random
    // values make at half load in the largest table a load can fill (2^22 slots).
    static constexpr std::size_t kLongestRun = 128;
    // The largest table kept at most an eighth full: 128 KiB of slots, 2,048 names.
    static constexpr std::size_t kSparseSlots = std::size_t{1} << 14;
    // The longest name the index keeps a copy of.
    static constexpr std::size_t kInlineName = 24;

private:
    // A key and which of names_ it maps to, counted from 1; 0 marks a free slot.
    struct Slot {
        std::uint32_t key = 0;
        std::uint32_t name = 0;
    };
    // A name: its bytes when they fit, else where they are.
    struct Name {
        std::uint32_t size = 0;
        char bytes[kInlineName] = {};

        explicit Name(std::string_view name);
        std::string_view view() const {
            if (size <= kInlineName) return {bytes, size};
            const char* text;
            std::memcpy(&text, bytes, sizeof text);
            return {text, size};
        }
    };
    // One table of random words for each byte of a key.
    using HashTables = std::array<std::array<std::uint32_t, 256>, 4>;

    // The hashes keep the top log2(size) bits of a 32-bit word.
    std::size_t fixedHome(std::uint32_t key) const {
        return static_cast<std::uint32_t>(key * 2654435769u) >> shift_;
    }
    std::size_t tabulatedHome(std::uint32_t key) const {
        const HashTables& t = *tables_;
        return (t[0][key & 0xFF] ^ t[1][(key >> 8) & 0xFF] ^ t[2][(key >> 16) & 0xFF] ^
                t[3][key >> 24]) >>
               shift_;
    }
    std::size_t home(std::uint32_t key) const {
        return tables_ != nullptr ? tabulatedHome(key) : fixedHome(key);
    }
    // True when one more key would fill the table beyond its load.
    bool full() const {
        const std::size_t load = slots_.size() <= kSparseSlots ? 8 : 2;
        return (used_ + 1) * load > slots_.size();
    }
    // Puts key, which is not in the table, with name (counted from 1) into a free slot.
    void place(std::uint32_t key, std::uint32_t name);
    bool inLongRun(std::size_t slot) const;
    void rehash(std::size_t size);

    std::vector<Slot> slots_;
    std::vector<Name> names_;  // one per key, in the order the keys came
    std::size_t mask_ = 0;     // the table's size less one
    std::size_t used_ = 0;
    unsigned shift_ = 32;                 // 32 - log2 of the table's size
    std::unique_ptr<HashTables> tables_;  // null while the fixed hash serves
};

}  // namespace korvel
