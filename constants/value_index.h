#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

// A map from a float's bits to a name, for the constant lookups of a decode: open addressing
// with linear probing in a power-of-two table kept at most half full.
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
    // Makes key map to name (replacing what it mapped to); name must outlive the index.
    void set(std::uint32_t key, const std::string* name);
    // The name key maps to, or null.
    const std::string* find(std::uint32_t key) const {
        if (used_ == 0) return nullptr;
        if (tables_ != nullptr) [[unlikely]]
            return findFrom(tabulatedHome(key), key);
        return findFrom(fixedHome(key), key);
    }
    bool empty() const { return used_ == 0; }
    // How many slots a lookup of key looks at, the last one included: how well keys spread.
    std::size_t probeCount(std::uint32_t key) const;
    // Empties the index; it keeps its hash.
    void clear();

    // The longest run of filled slots the fixed hash may make: twice the longest that random
    // values make at half load in the largest table a load can fill (2^22 slots).
    static constexpr std::size_t kLongestRun = 128;

  private:
    struct Slot {
        std::uint32_t key = 0;
        const std::string* name = nullptr;  // null: a free slot
    };
    // One table of random words for each byte of a key.
    using HashTables = std::array<std::array<std::uint32_t, 256>, 4>;

    const std::string* findFrom(std::size_t slot, std::uint32_t key) const {
        for (;; slot = (slot + 1) & mask()) {
            const Slot& here = slots_[slot];
            if (here.name == nullptr) return nullptr;
            if (here.key == key) return here.name;
        }
    }
    std::size_t mask() const { return slots_.size() - 1; }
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
    bool inLongRun(std::size_t slot) const;
    void rehash(std::size_t size);

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    unsigned shift_ = 32;                 // 32 - log2 of the table's size
    std::unique_ptr<HashTables> tables_;  // null while the fixed hash serves
};

}  // namespace korvel
