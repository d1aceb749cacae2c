/*
 * Fills the open-addressing table: set() probes from a key's home slot to a free or matching one,
 * after grow() has made room.
 */
#include "constants/value_index.h"

namespace korvel {
namespace {

constexpr std::size_t kFirstSize = 16;
constexpr unsigned kFirstShift = 28;  // 32 - log2(kFirstSize)

}  // namespace

void ValueIndex::set(std::uint32_t key, const std::string* name) {
    // With 8 of 16 slots used, 18 > 16 doubles first; free slots are what end a probe.
    if ((used_ + 1) * 2 > slots_.size()) grow();
    for (std::size_t slot = home(key);; slot = (slot + 1) & mask()) {
        Slot& here = slots_[slot];
        if (here.name == nullptr) {
            here = {key, name};
            ++used_;
            return;
        }
        if (here.key == key) {
            here.name = name;
            return;
        }
    }
}

void ValueIndex::grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    const std::size_t size = old.empty() ? kFirstSize : old.size() * 2;
    // Doubling takes one more hash bit: 16 slots shift by 28, 32 by 27.
    shift_ = old.empty() ? kFirstShift : shift_ - 1;
    slots_.assign(size, Slot{});
    used_ = 0;
    for (const Slot& slot : old)
        if (slot.name != nullptr) set(slot.key, slot.name);
}

void ValueIndex::clear() {
    slots_.clear();
    used_ = 0;
    shift_ = 32;
}

}  // namespace korvel
