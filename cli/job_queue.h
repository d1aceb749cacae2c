#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace korvel::cli {

// A line the batch has to print before the lines of job beforeJob (the number of jobs: after
// the last job), such as a folder that could not be searched.
struct QueuedNote {
    std::size_t beforeJob;
    std::string line;
};

// Hands a batch's jobs out to its workers and prints what they report in the order of the jobs,
// whichever finishes first and whatever the number of workers: each job's lines are held until
// every earlier job has reported. So that the lines held stay few, no job is handed out more
// than kWindow places past the earliest job that has not reported; a worker that would go
// further waits for that one instead. Within that window a worker gets the earliest job whose
// output folder no other worker is writing into, so that workers running side by side do not
// queue on one folder's lock in the kernel. Safe to call from several threads.
class JobQueue {
public:
    using Print = std::function<void(const std::string& line)>;

    // folderOfJob: for each job, a number that names its output folder. notes: ordered by
    // beforeJob. print: called for each line in turn, with the queue's lock held.
    JobQueue(const std::vector<std::size_t>& folderOfJob, std::vector<QueuedNote> notes,
             Print print);
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // The next job to run, or empty when every job has been handed out.
    std::optional<std::size_t> take();
    // Job is done; its lines go out in their turn.
    void finish(std::size_t job, std::vector<std::string> lines);
    // Prints every line still held, in order: the notes, and the lines of the jobs that have
    // finished. At the end of a run, and when a signal ends it early; nothing is printed twice.
    void flush();

private:
    static constexpr std::size_t kWindow = 4096;
    // How many folders a worker looks at for one nobody is writing into; more than the most
    // workers, so that each can have one.
    static constexpr std::size_t kMostLooked = 600;
    static constexpr std::size_t kNone = ~std::size_t{0};

    // Consecutive jobs with one output folder: they are handed out in order.
    struct Run {
        std::size_t next;  // the first job not handed out yet
        std::size_t end;
        std::size_t folder;
        std::size_t previousLive = kNone;  // the runs with jobs left, in order
        std::size_t nextLive = kNone;
    };
    struct Slot {
        bool done = false;
        std::vector<std::string> lines;
    };

    void unlinkLocked(std::size_t run);
    void releaseLocked();
    void printNotesLocked(std::size_t upTo);

    std::mutex mutex_;
    std::condition_variable windowMoved_;
    const std::size_t jobs_;
    std::vector<std::size_t> folderOfJob_;
    std::vector<std::size_t> busy_;  // workers writing into each folder
    std::vector<Run> runs_;
    std::size_t firstLive_ = kNone;
    std::vector<Slot> slots_;  // the reports of jobs base_ to base_ + kWindow - 1
    std::size_t base_ = 0;     // the earliest job that has not reported
    std::vector<QueuedNote> notes_;
    std::size_t nextNote_ = 0;
    Print print_;
};

}  // namespace korvel::cli
