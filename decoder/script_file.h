#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/file_io.h"

namespace korvel {

// "Read beyond end of file", with where it happened: fileEnd is the offset of the read that
// failed, which is the length of the file; blockOffset, set by the decoder on its way out, is
// the offset of the code byte of the block that was being read, empty while the file header was.
// The message stays the same, so whoever matches it keeps working; the front ends add the place.
class ReadBeyondEndError : public Error {
public:
    explicit ReadBeyondEndError(std::uint64_t fileEnd)
        : Error(std::string(kReadBeyondEnd)), fileEnd_(fileEnd) {}
    std::uint64_t fileEnd() const { return fileEnd_; }
    const std::optional<std::uint64_t>& blockOffset() const { return blockOffset_; }
    void setBlockOffset(std::uint64_t offset) { blockOffset_ = offset; }

private:
    std::uint64_t fileEnd_;
    std::optional<std::uint64_t> blockOffset_;
};

// The place of a cut, as the front ends add it to the message: "block at byte 0x1F4, file ends
// at byte 0x203", or "file header, file ends at byte 0x5" when the header itself was cut.
std::string describeCut(const ReadBeyondEndError& error);

// A compiled script, read from the first byte to the last, one byte at a time. There is no
// seeking and no look-ahead visible to the readers: every reader consumes exactly the bytes it
// asks for. Underneath, the file is read in large chunks, so a byte costs a compare and a load.
class ScriptFile {
public:
    // Opens the file at path for reading (without hanging on a FIFO nobody writes to). Throws
    // FileError with the message of the cause.
    explicit ScriptFile(const std::string& path);
    // Reads from an already open descriptor (standard input); it is not closed here.
    static ScriptFile fromDescriptor(int fd);
    // Reads the bytes of an in-memory script, which must outlive this object.
    static ScriptFile fromMemory(std::string_view bytes);

    ScriptFile(ScriptFile&& other) noexcept;
    ScriptFile& operator=(ScriptFile&&) = delete;
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;
    ~ScriptFile();

    // Returns the byte at the current position and advances by one. At the end of the file it
    // throws "Read beyond end of file" and the position stays where it was.
    std::uint8_t readByte() {
        if (next_ == end_ && !fill()) throwAtEnd();
        return *next_++;
    }

    // How many bytes have been read: the offset of the next byte.
    std::uint64_t position() const {
        return chunkOffset_ + static_cast<std::uint64_t>(next_ - chunk_);
    }

    // True when every byte has been read; an empty file is at its end at once.
    bool atEnd() { return next_ == end_ && !fill(); }

    // Reads n bytes and discards them; throws "Read beyond end of file" when fewer are left.
    void skip(std::size_t n) {
        if (static_cast<std::size_t>(end_ - next_) >= n) {
            next_ += n;
            return;
        }
        skipAcrossChunks(n);
    }

    // When the next n bytes are all in the buffered chunk, consumes them and returns where they
    // are; else returns null and reads nothing, and the caller reads them by the byte-wise
    // calls, which fail at the end of the file exactly where reads of one byte would. Lets a
    // member of fixed size be read with one bounds check instead of one per field.
    const std::uint8_t* take(std::size_t n) {
        if (static_cast<std::size_t>(end_ - next_) < n) return nullptr;
        const std::uint8_t* bytes = next_;
        next_ += n;
        return bytes;
    }

    // The bytes of the buffered chunk from the current position on, for a reader that takes a
    // member straight from them once it has checked that the whole member is there: it reads
    // from bytes() and then moves the position with advanceTo(). The checked calls above and
    // below stay for members that run past the chunk, so the end of the file is still met
    // exactly where reads of one byte would meet it.
    std::size_t available() const { return static_cast<std::size_t>(end_ - next_); }
    const std::uint8_t* bytes() const { return next_; }
    // Moves the position to next, which lies between bytes() and the end of the chunk.
    void advanceTo(const std::uint8_t* next) { next_ = next; }

    // Reads n bytes into dest, as n reads of one byte would; throws "Read beyond end of file"
    // when fewer are left.
    void read(std::uint8_t* dest, std::size_t n) {
        if (static_cast<std::size_t>(end_ - next_) >= n) {
            std::memcpy(dest, next_, n);
            next_ += n;
            return;
        }
        readAcrossChunks(dest, n);
    }

    // Appends the next n bytes to out, as n reads of one byte would, copying them straight from
    // the buffered chunk; throws "Read beyond end of file" when fewer are left.
    template <typename Text>
    void appendTo(Text& out, std::size_t n) {
        while (static_cast<std::size_t>(end_ - next_) < n) {
            // Across chunks: what this one holds, then the next.
            const std::size_t here = static_cast<std::size_t>(end_ - next_);
            out.append(std::string_view(reinterpret_cast<const char*>(next_), here));
            next_ = end_;
            n -= here;
            if (!fill()) throwAtEnd();
        }
        out.append(std::string_view(reinterpret_cast<const char*>(next_), n));
        next_ += n;
    }

    // Releases the file. Reading afterwards behaves as at the end of the file.
    void close();

private:
    ScriptFile() = default;
    // Reads the next chunk into the buffer; false when the file has no more bytes.
    bool fill();
    // The slow paths of skip and read, when the bytes run past the buffered chunk.
    void skipAcrossChunks(std::size_t n);
    void readAcrossChunks(std::uint8_t* dest, std::size_t n);
    [[noreturn]] void throwAtEnd() const;

    FileDescriptor owned_;  // the file this object opened; standard input is not its to close
    int fd_ = -1;
    std::string path_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    const std::uint8_t* chunk_ = nullptr;  // where the buffered chunk starts
    std::uint64_t chunkOffset_ = 0;        // the file offset of its first byte
    const std::uint8_t* next_ = nullptr;
    const std::uint8_t* end_ = nullptr;
};

}  // namespace korvel
