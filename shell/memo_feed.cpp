#include "shell/memo_feed.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "decoder/output_lines.h"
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
    // for the first; true when the worker has ended and taken holds its last pieces.
    bool take(std::deque<Piece>& taken) {
        std::unique_lock lock(mutex_);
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
    std::exception_ptr error() const {
        std::lock_guard lock(mutex_);
        return error_;
    }

  private:
    void handCurrent() {
        Piece piece;
        piece.bytes.reserve(kPieceSize + kPieceSize / 8);
        piece.bytes.swap(current_);
        hand(std::move(piece));
    }
    void hand(Piece piece) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return pieces_.size() < kMostPiecesAhead || abandoned_; });
        if (abandoned_) return;
        pieces_.push_back(std::move(piece));
        changed_.notify_all();
    }

    std::string current_;  // the worker's text not yet handed on

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Piece> pieces_;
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

}  // namespace

void feedMemo(SourceMemo& memo, const std::function<void(LineSink&)>& produce) {
    PieceChannel channel;
    Worker worker(channel, produce);
    QElapsedTimer clock;
    clock.start();
    qint64 lastEvents = 0;
    std::deque<Piece> taken;
    for (;;) {
        const bool ended = channel.take(taken);
        for (const Piece& piece : taken) {
            if (piece.clear) {
                memo.clearBytes();
            } else {
                memo.appendBytes(piece.bytes);
            }
        }
        taken.clear();
        if (ended) break;
        if (clock.elapsed() - lastEvents >= kEventsEveryMs) {
            // The window paints and its timers run, but it takes no input until the text is in.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            lastEvents = clock.elapsed();
        }
    }
    worker.join();
    if (std::exception_ptr error = channel.error()) std::rethrow_exception(error);
}

}  // namespace korvel::shell
