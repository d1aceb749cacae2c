#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace korvel {

// The one error type of the program. Its message is exactly the text shown to the user;
// errors are thrown where the failure happens and shown in one place by the front end.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A file operation that failed with the system's error number code; the message is the one
// fileErrorMessage gives for it.
class FileError : public Error {
public:
    // Kept out of the sanitizer's check of dynamic types: that check probes memory through a
    // pipe, and this error is the one thrown when no descriptor is left to make one.
    __attribute__((no_sanitize("vptr"))) FileError(int code, const std::string& message)
        : Error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// A failure to write the decoded text where it goes, as opposed to a failure to read the
// script; the front ends name the output, not the script, in its message.
class OutputError : public Error {
public:
    using Error::Error;
};

inline constexpr std::string_view kFileNotFound = "File not found";
inline constexpr std::string_view kInvalidFilename = "Invalid filename";
inline constexpr std::string_view kTooManyOpenFiles = "Too many open files";
inline constexpr std::string_view kFileAccessDenied = "File access denied";
inline constexpr std::string_view kReadBeyondEnd = "Read beyond end of file";
inline constexpr std::string_view kDiskFull = "Disk full";
inline constexpr std::string_view kFloatingPointOverflow = "Floating point overflow";
inline constexpr std::string_view kConstantsFileTooLarge = "Constants file too large";
inline constexpr std::string_view kTextExceedsCapacity = "Text exceeds memo capacity";
inline constexpr std::string_view kNotRegularFile = "Not a regular file";
inline constexpr std::string_view kOutsideOutputFolder = "Leads outside the output folder";
inline constexpr std::string_view kInterrupted = "Interrupted";

// The message of a file operation that failed with the operating system's error number
// errnoValue on path. The path only serves to tell a missing file ("File not found") from a
// missing directory on the way to it ("Invalid filename"); it is not part of the message.
std::string fileErrorMessage(int errnoValue, std::string_view path);

// Throws FileError with the message of errnoValue for path.
[[noreturn]] void throwFileError(int errnoValue, std::string_view path);

}  // namespace korvel
