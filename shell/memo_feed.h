#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace korvel {
class LineSink;
}

namespace korvel::shell {

class SourceMemo;

// How a feed that raised no error ended: with the whole text, or stopped by the user.
enum class FeedEnd { kComplete, kStopped };

// What the progress dialog of a feed shows.
struct FeedProgress {
    // What is done, as "Decoding intro.ibi".
    QString action;
    // How many bytes of the input have been read so far, asked on the window's thread while the
    // worker reads; nothing when that cannot be told (a FIFO), and the dialog counts the bytes
    // of text instead.
    std::function<std::optional<std::uint64_t>()> bytesRead;
    // The size of the whole input, when it is known beforehand.
    std::optional<std::uint64_t> totalBytes;
};

// Fills the editor with the text that produce writes into its sink. produce runs on a worker
// thread, so that making the text (a decode, a load with its line breaks) and the editor taking
// it in overlap: this thread takes the text in pieces of about 1 MiB and appends them, and
// returns only when produce has returned and every piece it wrote is in the editor. An error
// that ends produce is thrown here after that, with the text written before it in the editor.
//
// expectedBytes is how large the text will probably be: the editor's buffer is made that large
// beforehand (see SourceMemo::reserveBytes), on this thread while the worker begins.
//
// Meanwhile the window takes no input; events that are no input, painting among them, go on.
// After about half a second a dialog, modal over window, shows how far the input has been read,
// with a Cancel button. Cancel makes the next write into the sink end produce, as an error
// would (the bytes of that write still reach the editor, and so does whatever produce writes as
// it winds down), and the feed then ends with kStopped.
FeedEnd feedMemo(QWidget& window, SourceMemo& memo, const FeedProgress& progress,
                 std::size_t expectedBytes, const std::function<void(LineSink&)>& produce);

}  // namespace korvel::shell
