#include "shell/memo_feed.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "decoder/output_lines.h"
#include "shell/error_box.h"
#include "shell/source_memo.h"

namespace korvel::shell {
namespace {

// The editor takes the text in pieces this large: few enough appends that their fixed cost
// vanishes, small enough that the first screen of a large text is there at once.
constexpr std::size_t kPieceSize = std::size_t{1} << 20;
// Pieces made but not yet taken; the worker waits when it is this far ahead, so the text in
// flight never grows with the size of the input.
constexpr std::size_t kMostPiecesAhead = 8;
// How long the window's thread waits for a piece before it looks at its events again, and how
// often at most it looks at them while pieces keep coming (each look may paint).
constexpr auto kPieceWait = std::chrono::milliseconds(20);
constexpr qint64 kEventsEveryMs = 40;
// A feed that has run this long shows its progress.
constexpr qint64 kProgressAfterMs = 500;
// The steps of the progress bar over a known size.
constexpr int kProgressSteps = 1000;

// Thrown into the producer by the sink when the user cancelled; no error of the program, so
// nothing catches it on its way but the decoder's own clean-up, which lets it pass.
struct Stopped {};

// A piece of the text, or the word that the text so far is to be dropped.
struct Piece {
    bool clear = false;
    std::string bytes;
};

// The sink of the worker, handing its text to the window's thread in pieces.
class PieceChannel final : public LineSink {
  public:
    // The worker's side.
    void clear() override {
        current_.clear();
        hand(Piece{true, {}});
    }
    void write(std::string_view bytes) override {
        current_.append(bytes);
        if (current_.size() >= kPieceSize) handCurrent();
        // Once only: what the producer writes as it winds down is text like any other.
        if (cancelled_.load(std::memory_order_relaxed) && !stopped_) {
            stopped_ = true;
            throw Stopped{};
        }
    }
    // produce has returned, or thrown error: the rest of the text goes, then the end.
    void finish(std::exception_ptr error) {
        if (!current_.empty()) handCurrent();
        std::lock_guard lock(mutex_);
        error_ = std::move(error);
        ended_ = true;
        changed_.notify_all();
    }

    // The window's thread's side. Moves the pieces made so far into taken, waiting a little
    // for the first; true when the worker has ended and taken holds its last pieces. The
    // pieces taken holds before are in the editor by then: their buffers go back to the worker.
    bool take(std::deque<Piece>& taken) {
        std::unique_lock lock(mutex_);
        for (Piece& piece : taken) {
            if (spare_.size() >= kMostPiecesAhead) break;
            if (piece.bytes.capacity() < kPieceSize) continue;  // (the word to clear)
            piece.bytes.clear();
            spare_.push_back(std::move(piece.bytes));
        }
        taken.clear();
        changed_.wait_for(lock, kPieceWait, [this] { return !pieces_.empty() || ended_; });
        taken.swap(pieces_);
        changed_.notify_all();
        return ended_;
    }
    // No piece will be taken any more (the window's thread is leaving): the worker no longer
    // waits for room.
    void abandon() {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
        pieces_.clear();
        changed_.notify_all();
    }
    // The user cancelled: the next write ends the producer.
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    // After the worker ended: whether it was stopped by cancel, and the error that ended it
    // otherwise.
    bool stopped() const { return stopped_; }
    std::exception_ptr error() const {
        std::lock_guard lock(mutex_);
        return error_;
    }

  private:
    void handCurrent() {
        Piece piece;
        piece.bytes.swap(current_);
        current_ = spareBuffer();
        hand(std::move(piece));
    }
    // The emptied buffer of a piece already in the editor, or a new one. The same few buffers
    // go round, so the text's way to the editor touches no fresh memory: every new buffer
    // costs its page faults, and every one freed back to the system makes the kernel stop the
    // other thread to drop the mapping from its address cache.
    std::string spareBuffer() {
        {
            std::lock_guard lock(mutex_);
            if (!spare_.empty()) {
                std::string buffer = std::move(spare_.back());
                spare_.pop_back();
                return buffer;
            }
        }
        std::string buffer;
        buffer.reserve(kPieceSize + kPieceSize / 8);
        return buffer;
    }
    void hand(Piece piece) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return pieces_.size() < kMostPiecesAhead || abandoned_; });
        if (abandoned_) return;
        pieces_.push_back(std::move(piece));
        changed_.notify_all();
    }

    std::string current_;   // the worker's text not yet handed on
    bool stopped_ = false;  // the worker's: Stopped was thrown
    std::atomic<bool> cancelled_ = false;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Piece> pieces_;
    std::vector<std::string> spare_;  // emptied buffers of pieces in the editor
    bool ended_ = false;
    bool abandoned_ = false;
    std::exception_ptr error_;
};

// The worker thread, which is joined on every way out, an exception of the window's thread
// included (a failed append): the worker writes into state that lives on this thread's stack.
class Worker {
  public:
    Worker(PieceChannel& channel, const std::function<void(LineSink&)>& produce)
        : channel_(channel), thread_([&channel, &produce] {
              std::exception_ptr error;
              try {
                  produce(channel);
              } catch (const Stopped&) {
              } catch (...) {
                  error = std::current_exception();
              }
              channel.finish(std::move(error));
          }) {}
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker() {
        if (!thread_.joinable()) return;
        channel_.abandon();
        thread_.join();
    }
    void join() { thread_.join(); }

  private:
    PieceChannel& channel_;
    std::thread thread_;
};

// The dialog of a feed that takes a while: how much of the input has been read, and Cancel.
class ProgressDialog {
  public:
    ProgressDialog(QWidget& window, const FeedProgress& progress)
        : progress_(progress), dialog_(new QProgressDialog(&window)) {
        dialog_->setObjectName("OpenProgress");
        dialog_->setWindowTitle(
            QString::fromUtf8(kApplicationTitle.data(), kApplicationTitle.size()));
        // Over the window, which takes no input while it is up.
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        // Without a known size the bar only shows that the work goes on.
        dialog_->setRange(0, progress_.totalBytes && progress_.bytesRead ? kProgressSteps : 0);
    }
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;
    ~ProgressDialog() { delete dialog_; }

    void show(std::uint64_t textBytes) {
        dialog_->show();
        update(textBytes);
    }
    void update(std::uint64_t textBytes) {
        const std::optional<std::uint64_t> read =
            progress_.bytesRead ? progress_.bytesRead() : std::nullopt;
        QString text = progress_.action + "\n";
        if (!read) {
            text += QString("%1 bytes of text").arg(textBytes);
        } else if (progress_.totalBytes) {
            text += QString("%1 of %2 bytes read").arg(*read).arg(*progress_.totalBytes);
        } else {
            text += QString("%1 bytes read").arg(*read);
        }
        dialog_->setLabelText(text);
        if (read && progress_.totalBytes && *progress_.totalBytes > 0) {
            const std::uint64_t total = *progress_.totalBytes;
            const auto step = static_cast<int>(std::min(*read, total) * kProgressSteps / total);
            // (The modal dialog's setValue looks at the events itself.)
            if (step != dialog_->value()) dialog_->setValue(step);
        }
    }
    // Up, and taking input for the window (its Cancel button).
    bool isUp() const { return dialog_->isVisible(); }
    // Cancel was pressed, or the dialog closed otherwise (Escape).
    bool cancelled() const { return dialog_->wasCanceled() || !dialog_->isVisible(); }

  private:
    const FeedProgress& progress_;
    QProgressDialog* dialog_;
};

}  // namespace

FeedEnd feedMemo(QWidget& window, SourceMemo& memo, const FeedProgress& progress,
                 std::size_t expectedBytes, const std::function<void(LineSink&)>& produce) {
    PieceChannel channel;
    Worker worker(channel, produce);
    // Sizing the editor's buffer touches all of its memory, a third of the time the text takes
    // on its whole way into the editor: done while the worker makes the first pieces, it no
    // longer holds them up. (The clock starts after it, as before the worker ran first: the
    // first look at the events and the dialog come as long after the text begins to arrive.)
    memo.reserveBytes(expectedBytes);
    QElapsedTimer clock;
    clock.start();
    qint64 lastEvents = 0;
    std::uint64_t textBytes = 0;
    std::optional<ProgressDialog> dialog;
    std::deque<Piece> taken;
    for (;;) {
        const bool ended = channel.take(taken);
        for (const Piece& piece : taken) {
            if (piece.clear) {
                memo.clearBytes();
                textBytes = 0;
            } else {
                memo.appendBytes(piece.bytes);
                textBytes += piece.bytes.size();
            }
        }
        if (ended) break;
        if (clock.elapsed() - lastEvents < kEventsEveryMs) continue;
        if (!dialog && clock.elapsed() >= kProgressAfterMs) {
            dialog.emplace(window, progress);
            dialog->show(textBytes);
        } else if (dialog && dialog->isUp()) {
            dialog->update(textBytes);
        }
        // The window paints and its timers run, but takes no input until the text is in; the
        // dialog, while it is up, takes its own.
        QCoreApplication::processEvents(dialog && dialog->isUp()
                                            ? QEventLoop::AllEvents
                                            : QEventLoop::ExcludeUserInputEvents);
        if (dialog && dialog->cancelled()) channel.cancel();
        lastEvents = clock.elapsed();
    }
    worker.join();
    if (std::exception_ptr error = channel.error()) std::rethrow_exception(error);
    return channel.stopped() ? FeedEnd::kStopped : FeedEnd::kComplete;
}

}  // namespace korvel::shell
