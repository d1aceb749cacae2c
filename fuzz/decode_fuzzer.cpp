// Fuzz target: arbitrary bytes decoded as a compiled script.
//
// Each input is decoded four times: from memory with no constants, from memory with a small
// table of constants, and with no constants through the file reader (open, fstat, buffered
// reads) and through a descriptor that delivers the bytes a few at a time; and twice more, with
// and without the constants, by the plain reference decoder of the tests. Besides the
// sanitizers' own checks, the target aborts when
//  - a decode fails with any message other than "Read beyond end of file" (the only error an
//    in-memory or regular file can give), or with an exception that is not the program's error;
//  - either descriptor reader's output differs from the in-memory reader's in any byte;
//  - the decoder and the reference decoder differ in any byte of the text, in the error, the
//    line count or (when the script was read to its end) the number of unknown codes;
//  - the constants change anything but text: the line count, the number of unknown codes and
//    the error must be the same with and without them;
//  - the header lines are missing, or a short file does not end in the read error.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "constants/constants_table.h"
#include "base/errors.h"
#include "decoder/script_file.h"
#include "fuzz/memory_file.h"
#include "tests/support/awkward_constants.h"
#include "tests/support/decode_text.h"
#include "tests/support/reference_decoder.h"

namespace {

using korvel::ConstantsTable;
using korvel::testing::Decoded;

constexpr std::string_view kShownPath = "fuzz.ibi";
// The two comment lines; the empty third line may receive the report of unknown codes.
const std::string kCommentLines = korvel::testing::commentLines(kShownPath);

Decoded decode(korvel::ScriptFile& file, const ConstantsTable& constants) {
    return korvel::testing::decodeScript(file, kShownPath, constants);
}

Decoded decodeFromMemory(std::string_view bytes, const ConstantsTable& constants) {
    korvel::ScriptFile file = korvel::ScriptFile::fromMemory(bytes);
    return decode(file, constants);
}

Decoded decodeThroughFile(std::string_view bytes) {
    static korvel::fuzz::MemoryFile script;
    static const ConstantsTable noConstants;
    script.replace(bytes);
    korvel::ScriptFile file(script.path());
    Decoded outcome = decode(file, noConstants);
    file.close();
    return outcome;
}

// At most this many packets, so that they all fit the socket's buffer before the read begins.
constexpr int kMaxPieces = 128;

// Decodes through a socket that hands the script over in small packets, one packet per read,
// so that the reader's buffered chunks end at many places inside blocks and members. The packet
// sizes (1 to 48 bytes) follow from the input's length; the last packet takes what is left.
Decoded decodeInPieces(std::string_view bytes) {
    static const ConstantsTable noConstants;
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) {
        std::perror("socketpair");
        std::abort();
    }
    ::fcntl(sockets[0], F_SETFL, O_NONBLOCK);  // a full buffer must fail here, not hang
    std::uint32_t state = static_cast<std::uint32_t>(bytes.size()) * 2654435761u + 1;
    std::size_t at = 0;
    for (int piece = 1; at < bytes.size(); ++piece) {
        state = state * 1103515245u + 12345u;
        std::size_t size = piece < kMaxPieces ? 1 + (state >> 16) % 48 : bytes.size() - at;
        if (size > bytes.size() - at) size = bytes.size() - at;
        if (::write(sockets[0], bytes.data() + at, size) != static_cast<ssize_t>(size)) {
            std::perror("write to the packet socket");
            std::abort();
        }
        at += size;
    }
    ::close(sockets[0]);  // the reader then meets the end of the file after the last packet
    korvel::ScriptFile file = korvel::ScriptFile::fromDescriptor(sockets[1]);
    Decoded outcome = decode(file, noConstants);
    ::close(sockets[1]);
    return outcome;
}

const ConstantsTable& someConstants() { return korvel::testing::awkwardConstants(); }

[[noreturn]] void fail(const char* what, std::size_t size, const Decoded& outcome) {
    std::fprintf(stderr, "%s (input of %zu bytes; %zu lines, error \"%s\")\n", what, size,
                 outcome.lines, outcome.error.c_str());
    std::abort();
}

// The decoder's outcome against the reference decoder's for the same bytes and table.
void checkAgainstReference(const Decoded& outcome, std::string_view bytes,
                           const ConstantsTable& constants) {
    const korvel::testing::ReferenceDecoded reference =
        korvel::testing::referenceDecode(bytes, kShownPath, constants);
    if (outcome.text != reference.text) {
        std::size_t at = 0;
        while (at < outcome.text.size() && at < reference.text.size() &&
               outcome.text[at] == reference.text[at])
            ++at;
        std::fprintf(stderr, "texts part at byte %zu (%zu bytes against the reference's %zu)\n", at,
                     outcome.text.size(), reference.text.size());
        fail("the decoder and the reference decoder disagree", bytes.size(), outcome);
    }
    if (outcome.error != reference.error || outcome.lines != reference.lines ||
        (reference.error.empty() && outcome.unknownCodes != reference.unknownCodes)) {
        std::fprintf(stderr, "the reference: %zu lines, %zu unknown codes, error \"%s\"\n",
                     reference.lines, reference.unknownCodes, reference.error.c_str());
        fail("the decoder and the reference decoder disagree", bytes.size(), outcome);
    }
}

void checkOne(const Decoded& outcome, std::size_t size) {
    if (!outcome.error.empty() && outcome.error != korvel::kReadBeyondEnd) {
        fail("unexpected error", size, outcome);
    }
    if (outcome.lines < 3 || outcome.text.compare(0, kCommentLines.size(), kCommentLines) != 0) {
        fail("header lines missing", size, outcome);
    }
    if (outcome.text.size() < 2 || outcome.text.compare(outcome.text.size() - 2, 2, "\r\n") != 0) {
        fail("text does not end in a line break", size, outcome);
    }
    if (size < 8 && (outcome.error.empty() || outcome.lines != 3)) {
        fail("a file shorter than its header must end in the read error", size, outcome);
    }
    if (size == 8 &&
        (!outcome.error.empty() || outcome.text != korvel::testing::headerLines(kShownPath))) {
        fail("a bare header must decode to the header lines alone", size, outcome);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const ConstantsTable noConstants;
    const Decoded plain = decodeFromMemory(bytes, noConstants);
    checkOne(plain, size);
    checkAgainstReference(plain, bytes, noConstants);

    const Decoded named = decodeFromMemory(bytes, someConstants());
    checkOne(named, size);
    checkAgainstReference(named, bytes, someConstants());
    if (named.lines != plain.lines || named.unknownCodes != plain.unknownCodes ||
        named.error != plain.error) {
        fail("constants changed more than text", size, named);
    }

    const Decoded fromFile = decodeThroughFile(bytes);
    if (fromFile.text != plain.text || fromFile.error != plain.error ||
        fromFile.unknownCodes != plain.unknownCodes) {
        fail("the file reader and the memory reader disagree", size, fromFile);
    }
    const Decoded inPieces = decodeInPieces(bytes);
    if (inPieces.text != plain.text || inPieces.error != plain.error ||
        inPieces.unknownCodes != plain.unknownCodes) {
        fail("reading in small pieces and reading from memory disagree", size, inPieces);
    }
    return 0;
}
