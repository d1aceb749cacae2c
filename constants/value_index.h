#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

// A map from a float's bits to a name, for the constant lookups of a decode: open addressing in
// a power-of-two table kept at most half full, with a multiplicative hash. A lookup is a multiply,
// a shift and usually one compare, where a general hash map divides by a prime.
class ValueIndex {
public:
    // Makes key map to name (replacing what it mapped to); name must outlive the index.
    void set(std::uint32_t key, const std::string* name);
    // The name key maps to, or null.
    const std::string* find(std::uint32_t key) const {
        if (used_ == 0) return nullptr;
        for (std::size_t slot = home(key);; slot = (slot + 1) & mask()) {
            const Slot& here = slots_[slot];
            if (here.name == nullptr) return nullptr;
            if (here.key == key) return here.name;
        }
    }
    bool empty() const { return used_ == 0; }
    void clear();

private:
    struct Slot {
        std::uint32_t key = 0;
        const std::string* name = nullptr;  // null: a free slot
    };

    std::size_t mask() const { return slots_.size() - 1; }
    std::size_t home(std::uint32_t key) const {
        // Fibonacci hashing: the top bits of the product spread nearby keys over the table.
        return static_cast<std::uint32_t>(key * 2654435769u) >> shift_;
    }
    void grow();

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    unsigned shift_ = 32;
};

}  // namespace korvel
