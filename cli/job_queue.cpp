/*
 * Hands job numbers to worker threads, spreading them over folders, and prints the lines of the
 * jobs in job order, whatever order they finish in. take() gives out a job, finish() stores its
 * lines in a ring of slots, and releaseLocked() prints from base_ upward until it meets an
 * unfinished job. One mutex guards all this state, and printing happens while it is held.
 */
#include "cli/job_queue.h"

#include <algorithm>
#include <utility>

namespace korvel::cli {

JobQueue::JobQueue(const std::vector<std::size_t>& folderOfJob, std::vector<QueuedNote> notes,
                   Print print)
    : jobs_(folderOfJob.size()),
      folderOfJob_(folderOfJob),
      slots_(std::min(jobs_, kWindow)),
      notes_(std::move(notes)),
      print_(std::move(print)) {
    std::size_t folders = 0;
    for (std::size_t job = 0; job < jobs_; ++job) {
        const std::size_t folder = folderOfJob[job];
        folders = std::max(folders, folder + 1);
        // Neighbouring jobs of one folder form one run: folders 0, 0, 1, 0 give the runs [0,2),
        // [2,3) and [3,4).
        if (!runs_.empty() && runs_.back().folder == folder) {
            ++runs_.back().end;
            continue;
        }
        Run run{job, job + 1, folder};
        if (!runs_.empty()) {
            run.previousLive = runs_.size() - 1;
            runs_.back().nextLive = runs_.size();
        }
        runs_.push_back(run);
    }
    busy_.assign(folders, 0);
    if (!runs_.empty()) firstLive_ = 0;
}

std::optional<std::size_t> JobQueue::take() {
    std::unique_lock lock(mutex_);
    releaseLocked();  // notes before the first job need no job to finish
    for (;;) {
        if (firstLive_ == kNone) return std::nullopt;
        // The first live run holds the lowest job not yet taken, so job base_ is already with a
        // worker, and its finish() ends this wait.
        if (runs_[firstLive_].next < base_ + kWindow) break;
        windowMoved_.wait(lock);
    }
    const std::size_t limit = base_ + kWindow;
    // Stays the choice when every run looked at has a busy folder, so a worker shares a folder
    // rather than idles.
    std::size_t chosen = firstLive_;
    std::size_t looked = 0;
    for (std::size_t run = firstLive_;
         run != kNone && runs_[run].next < limit && looked < kMostLooked;
         run = runs_[run].nextLive, ++looked) {
        if (busy_[runs_[run].folder] == 0) {
            chosen = run;
            break;
        }
    }
    Run& run = runs_[chosen];
    const std::size_t job = run.next++;
    ++busy_[run.folder];
    if (run.next == run.end) unlinkLocked(chosen);
    return job;
}

void JobQueue::unlinkLocked(std::size_t index) {
    const Run& run = runs_[index];
    if (run.previousLive != kNone) {
        runs_[run.previousLive].nextLive = run.nextLive;
    } else {
        firstLive_ = run.nextLive;
    }
    if (run.nextLive != kNone) runs_[run.nextLive].previousLive = run.previousLive;
}

void JobQueue::finish(std::size_t job, std::vector<std::string> lines) {
    std::lock_guard lock(mutex_);
    --busy_[folderOfJob_[job]];
    // take() keeps unreleased jobs within kWindow of base_, so no two of them share a slot.
    Slot& slot = slots_[job % kWindow];
    slot.done = true;
    slot.lines = std::move(lines);
    releaseLocked();
}

void JobQueue::releaseLocked() {
    const std::size_t before = base_;
    for (;; ++base_) {
        printNotesLocked(base_);
        if (base_ == jobs_) break;
        Slot& slot = slots_[base_ % kWindow];
        if (!slot.done) break;
        for (const std::string& line : slot.lines) print_(line);
        slot = Slot{};
    }
    if (base_ != before) windowMoved_.notify_all();
}

void JobQueue::printNotesLocked(std::size_t upTo) {
    for (; nextNote_ < notes_.size() && notes_[nextNote_].beforeJob <= upTo; ++nextNote_)
        print_(notes_[nextNote_].line);
}

void JobQueue::flush() {
    std::lock_guard lock(mutex_);
    // No job past the window has been handed out.
    const std::size_t handedOut = std::min(jobs_, base_ + kWindow);
    for (; base_ < handedOut; ++base_) {
        printNotesLocked(base_);
        Slot& slot = slots_[base_ % kWindow];
        if (slot.done)
            for (const std::string& line : slot.lines) print_(line);
        slot = Slot{};
    }
    // Unfinished jobs were passed over without a line; with base_ at the end, lines they deliver
    // later are not printed.
    base_ = jobs_;
    printNotesLocked(jobs_);
    windowMoved_.notify_all();
}

}  // namespace korvel::cli
