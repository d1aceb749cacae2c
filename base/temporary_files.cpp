/*
 * Tracks temporaries in a fixed table of slots that threads share under one mutex. A TemporaryFile
 * claims a slot as kCreating, and its owner reports how each creation or rename ended.
 * removeAllTemporaries() waits for those reports before it unlinks what is kOnDisk, so a missing
 * one would hold it up.
 */
#include "base/temporary_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "base/errors.h"

namespace korvel {
namespace {

enum class State { kFree, kCreating, kOnDisk, kRenaming };

struct Slot {
    State state = State::kFree;
    // Borrowed, not owned: it must stay open while the slot is kOnDisk, as unlinkat() works
    // through it.
    int folderFd = -1;
    char name[64] = {};
};

// More than the most workers a batch runs, each with one output open, and the desktop's one save.
constexpr std::size_t kSlots = 1024;

struct Registry {
    std::mutex mutex;
    std::condition_variable changed;
    std::array<Slot, kSlots> slots;
    bool closed = false;
};

Registry& registry() {
    // Never destroyed, so that an interruption during the program's exit still finds it.
    static Registry* const instance = new Registry;
    return *instance;
}

bool busy(const Slot& slot) {
    return slot.state == State::kCreating || slot.state == State::kRenaming;
}

void setState(int index, State state) {
    Registry& all = registry();
    {
        std::lock_guard lock(all.mutex);
        all.slots[index].state = state;
    }
    // Wakes all, because constructors waiting for a free slot and removeAllTemporaries() waiting
    // for idle ones share this condition.
    all.changed.notify_all();
}

}  // namespace

TemporaryFile::TemporaryFile(int folderFd, std::string_view name) : slot_(-1) {
    Registry& all = registry();
    std::unique_lock lock(all.mutex);
    for (;;) {
        if (all.closed) throw Error(std::string(kInterrupted));
        for (std::size_t i = 0; i < kSlots; ++i) {
            Slot& slot = all.slots[i];
            if (slot.state != State::kFree) continue;
            slot.state = State::kCreating;
            slot.folderFd = folderFd;
            // A name over 63 bytes would be cut and unlinkat() would miss the file;
            // ".korvel-PID-N" with two ten-digit numbers takes 8 + 10 + 1 + 10 = 29.
            const std::size_t length = std::min(name.size(), sizeof slot.name - 1);
            std::memcpy(slot.name, name.data(), length);
            slot.name[length] = '\0';
            slot_ = static_cast<int>(i);
            return;
        }
        all.changed.wait(lock);  // every place taken: wait for one to come free
    }
}

TemporaryFile::~TemporaryFile() { setState(slot_, State::kFree); }

void TemporaryFile::created(bool created) {
    setState(slot_, created ? State::kOnDisk : State::kFree);
}

void TemporaryFile::renaming() { setState(slot_, State::kRenaming); }

void TemporaryFile::renamed(bool renamed) {
    // After a refused rename the file still has its temporary name, so it must stay removable.
    setState(slot_, renamed ? State::kFree : State::kOnDisk);
}

void removeAllTemporaries() {
    Registry& all = registry();
    std::unique_lock lock(all.mutex);
    // Set before the wait, which releases the mutex: otherwise new creations could start
    // meanwhile.
    all.closed = true;
    all.changed.wait(lock, [&all] {
        for (const Slot& slot : all.slots)
            if (busy(slot)) return false;
        return true;
    });
    // The mutex is held from the last check on, so renaming() blocks until the unlinks are done.
    for (Slot& slot : all.slots) {
        if (slot.state != State::kOnDisk) continue;
        ::unlinkat(slot.folderFd, slot.name, 0);
        slot.state = State::kFree;
    }
}

}  // namespace korvel
