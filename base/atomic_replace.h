#pragma once

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_io.h"

namespace korvel {

class TemporaryFile;

// Writes a file whole: the one way Korvel replaces or creates a file, for the desktop's Save as
// for every output of a batch. What it guarantees:
//
// - Whole or not at all. The bytes go into a temporary file beside the target; commit() syncs
//   it to disk (fdatasync), renames it over the target and syncs the folder, so that after a
//   crash the target holds either its old content or the new, never a mix or nothing. Until
//   commit() returns, and after any failure, an existing target is exactly as it was.
// - Links are written through: a symbolic link stays a link, and the file it leads to (also
//   through links to folders) gets the text. A dangling link creates the file it names.
// - Only regular files are replaced, or new ones made. A folder, device, FIFO or socket is
//   refused with "Not a regular file" and not touched (no hang on a FIFO nobody reads).
// - A write-protected file is refused ("File access denied"), although its folder would let
//   a rename replace it: replacing must not be a way around the file's own permission.
// - A replaced file keeps its permission bits and, where the system lets us set them, its
//   owner and group; a new file gets 0666 less the umask, as any new file does.
// - Temporaries are named ".korvel-PID-N", whatever the target is called, so that any name the
//   folder accepts can be written. They are removed on every failure, when the object goes
//   without commit(), and on SIGINT, SIGTERM or SIGHUP (interruption.h).
// - In place, when there is no other way: when no temporary can be made beside the target (a
//   read-only folder holding a writable file) or it cannot be renamed over it (a bind-mounted
//   file, a rename across file systems), an existing file that may itself be written is written
//   in place. Its old content is first copied to a backup file in TMPDIR (or /tmp), named
//   "korvel-previous-XXXXXX", which is removed once the new content is on disk. When the write
//   fails part-way, the old content is copied back; should even that fail, the backup stays,
//   and backupPath() names it for the error message.
// - Hard links: a replaced file is a new file, so other hard links to the old one keep the old
//   content (in place, they see the new one).
class AtomicReplace {
public:
    // The target's folder must lie inside the folder confinedTo (a path already free of links
    // and dot segments) once links are followed; else "Leads outside the output folder".
    struct Options {
        std::string confinedTo;
    };

    // Prepares to write target. Throws FileError when the target cannot be written (the cause
    // in its message) and Error for a target that is no regular file or lies outside.
    explicit AtomicReplace(const std::string& target, const Options& options);
    explicit AtomicReplace(const std::string& target) : AtomicReplace(target, Options{}) {}
    AtomicReplace(const AtomicReplace&) = delete;
    AtomicReplace& operator=(const AtomicReplace&) = delete;
    // Without commit(), removes the temporary (or puts the old content back in place).
    ~AtomicReplace();

    // Appends bytes to the new content. Throws FileError; after a failure every further call
    // throws the same error.
    void write(std::string_view bytes);
    // Makes the new content the target's. Throws FileError as write() does.
    void commit();

    // The file the text goes to, links followed.
    const std::string& resolvedTarget() const { return resolved_; }
    // Where the old content was left after a failed write in place; empty when nothing was.
    const std::string& backupPath() const { return backupPath_; }

private:
    void createTemporary();
    void startInPlace();
    void finishInPlace();
    void restoreInPlace();
    void removeTemporary();
    [[noreturn]] void fail(int error);

    std::string resolved_;
    std::string name_;         // the target's name in its folder
    FileDescriptor folder_;
    std::optional<struct stat> existing_;
    std::string temporaryName_;
    std::unique_ptr<TemporaryFile> temporary_;
    FileDescriptor file_;    // the temporary
    FileDescriptor target_;  // the target itself, while it is written in place
    FileDescriptor backup_;  // its old content meanwhile
    std::string backupPath_;
    bool truncated_ = false;  // written in place: the old content is only in the backup now
    bool committed_ = false;
    int failure_ = 0;
};

}  // namespace korvel
