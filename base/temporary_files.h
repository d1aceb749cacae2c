#pragma once

// The temporary files that are on disk at this moment, so that an interruption can remove them
// all before the program ends (see interruption.h). A temporary is named by the folder it lies
// in, held open as a descriptor, and its short name.
//
// A temporary passes through three states: being created, on disk, being renamed into place.
// removeAllTemporaries() waits for creations and renames under way to end, so that no file is
// made after it has looked, and no finished output is removed half-way through its rename.

#include <string_view>

namespace korvel {

class TemporaryFile {
public:
    // Takes a place for a temporary named name in the folder folderFd, before it is created.
    // Throws Error "Interrupted" once removeAllTemporaries() has run: the program is ending.
    TemporaryFile(int folderFd, std::string_view name);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    // Gives the place up; the file itself is the owner's to remove or rename first.
    ~TemporaryFile();

    // The creation ended: created says whether the file is now on disk.
    void created(bool created);
    // A rename is about to start, and then has ended (renamed: it is no longer a temporary).
    void renaming();
    void renamed(bool renamed);

private:
    int slot_;
};

// Removes every temporary on disk, and refuses new ones from then on.
void removeAllTemporaries();

}  // namespace korvel
