#include "constants/value_index.h"

#include <sys/random.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <limits>
#include <stdexcept>

namespace korvel {
namespace {

constexpr std::size_t kFirstSize = 16;

// SplitMix64: every bit of each result depends on every bit of the state.
std::uint64_t splitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Fills bytes with random bytes from the kernel. Should it refuse (a kernel without getrandom,
// or a sandbox that forbids it), from a generator seeded with the clock and an address, which a
// file's author cannot know either.
void fillRandom(void* bytes, std::size_t size) {
    auto* at = static_cast<unsigned char*>(bytes);
    std::size_t left = size;
    while (left > 0) {
        const ssize_t got = ::getrandom(at, left, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        at += got;
        left -= static_cast<std::size_t>(got);
    }
    std::uint64_t state =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        reinterpret_cast<std::uintptr_t>(bytes);
    for (; left > 0; ++at, --left) *at = static_cast<unsigned char>(splitMix(state));
}

}  // namespace

ValueIndex::Name::Name(std::string_view name) : size(static_cast<std::uint32_t>(name.size())) {
    if (name.size() <= kInlineName) {
        std::memcpy(bytes, name.data(), name.size());
        return;
    }
    const char* text = name.data();
    std::memcpy(bytes, &text, sizeof text);
}

void ValueIndex::set(std::uint32_t key, std::string_view name) {
    if (name.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("constant name too long");
    for (std::size_t slot = used_ == 0 ? 0 : home(key); used_ > 0; slot = (slot + 1) & mask_) {
        const Slot& here = slots_[slot];
        if (here.name == 0) break;
        if (here.key == key) {
            names_[here.name - 1] = Name(name);
            return;
        }
    }
    if (full()) rehash(slots_.empty() ? kFirstSize : slots_.size() * 2);
    names_.emplace_back(name);
    place(key, static_cast<std::uint32_t>(names_.size()));
}

void ValueIndex::place(std::uint32_t key, std::uint32_t name) {
    std::size_t slot = home(key);
    while (slots_[slot].name != 0) slot = (slot + 1) & mask_;
    slots_[slot] = {key, name};
    ++used_;
    // Runs grow only where a key lands, so checking here finds every long one.
    if (tables_ == nullptr && inLongRun(slot)) {
        tables_ = std::make_unique<HashTables>();
        fillRandom(tables_->data(), sizeof(HashTables));
        rehash(slots_.size());
    }
}

// True when the run of filled slots through slot is longer than kLongestRun.
bool ValueIndex::inLongRun(std::size_t slot) const {
    std::size_t run = 1;
    for (std::size_t at = (slot + 1) & mask_; slots_[at].name != 0 && run <= kLongestRun;
         at = (at + 1) & mask_)
        ++run;
    for (std::size_t at = (slot - 1) & mask_; slots_[at].name != 0 && run <= kLongestRun;
         at = (at - 1) & mask_)
        ++run;
    return run > kLongestRun;
}

// Places every key again in a table of size slots, with the hash now in force.
void ValueIndex::rehash(std::size_t size) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    shift_ = 32 - static_cast<unsigned>(std::countr_zero(size));
    used_ = 0;
    for (const Slot& slot : old)
        if (slot.name != 0) place(slot.key, slot.name);
}

std::size_t ValueIndex::probeCount(std::uint32_t key) const {
    if (used_ == 0) return 0;
    std::size_t count = 1;
    for (std::size_t slot = home(key);; slot = (slot + 1) & mask_, ++count) {
        const Slot& here = slots_[slot];
        if (here.name == 0 || here.key == key) return count;
    }
}

void ValueIndex::clear() {
    slots_.clear();
    names_.clear();
    mask_ = 0;
    used_ = 0;
    shift_ = 32;
}

}  // namespace korvel
