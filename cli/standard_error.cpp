/*
 * Sends messages and raw bytes to standard error. printError escapes a message only when a
 * terminal will show it, and hands the finished line to writeStandardError, where a broken pipe
 * calls the registered handler.
 */
#include "cli/standard_error.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "base/file_io.h"

namespace korvel::cli {
namespace {

std::atomic<void (*)()> brokenPipeHandler{nullptr};

// The length of the valid UTF-8 sequence that starts text, or 0.
std::size_t utf8Length(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    // Leads below 0xC2 are ASCII, continuation bytes or the overlong C0 and C1; from 0xF5 up they
    // would pass U+10FFFF.
    const std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
    const auto second = static_cast<unsigned char>(text[1]);
    // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return length;
}

void appendEscaped(unsigned char byte, std::string& out) {
    constexpr char kHex[] = "0123456789abcdef";
    out.append("\\x");
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 15]);
}

}  // namespace

std::string escapedForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        if (byte >= 32 && byte < 127) {
            out.push_back(text[0]);
            text.remove_prefix(1);
            continue;
        }
        const std::size_t length = byte >= 128 ? utf8Length(text) : 0;
        // U+0080 to U+009F, written C2 80 to C2 9F, are the C1 controls.
        const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0;
        // Only one byte is escaped, and the rest is judged afresh: in C2 85 the 85 then stands
        // alone as a continuation byte, giving \xc2\x85.
        if (length == 0 || c1) {
            appendEscaped(byte, out);
            text.remove_prefix(1);
            continue;
        }
        out.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}

bool standardErrorIsTerminal() {
    static const bool terminal = ::isatty(STDERR_FILENO) == 1;
    return terminal;
}

void writeStandardError(std::string_view bytes) {
    // Errors other than EPIPE are dropped. The handler runs on the writing thread, and during a
    // write from Progress that object's mutex is held, so a handler reporting through the same
    // Progress would deadlock.
    if (writeAll(STDERR_FILENO, bytes) != EPIPE) return;
    if (const auto handler = brokenPipeHandler.load()) handler();
}

void printError(std::string_view message) {
    std::string line = "korvel-decode: ";
    line.append(standardErrorIsTerminal() ? escapedForTerminal(message) : std::string(message));
    line.push_back('\n');
    writeStandardError(line);
}

void onBrokenStandardError(void (*handler)()) { brokenPipeHandler = handler; }

}  // namespace korvel::cli
