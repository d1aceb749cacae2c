#include "cli/batch_decode.h"

#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/interruption.h"
#include "base/temporary_files.h"
#include "cli/batch_jobs.h"
#include "cli/output_file_sink.h"
#include "cli/output_folders.h"
#include "cli/progress.h"
#include "decoder/decompile.h"
#include "decoder/output_lines.h"

namespace korvel::cli {
namespace {

struct Tally {
    std::atomic<std::size_t> decoded{0};
    std::atomic<std::size_t> withUnknown{0};
    std::atomic<std::size_t> failed{0};
};

// What the batch has done so far, for its summary also when a signal ends it. It lives as long
// as the process, so the signal's thread may read it at any moment.
struct Run {
    Tally tally;
    std::optional<Progress> progress;
};

Run& run() {
    static Run* const instance = new Run;
    return *instance;
}

void summarize() {
    const Tally& tally = run().tally;
    run().progress->summary(tally.decoded, tally.withUnknown, tally.failed);
}

// A batch interrupted by the user says what it did, after its temporaries are gone, and ends
// with the status a shell gives a program ended by that signal.
void endOnSignal(int signal) {
    summarize();
    std::_Exit(128 + signal);
}

// With nobody reading standard error any more, nobody hears of the rest either.
void endOnBrokenPipe() {
    removeAllTemporaries();
    std::_Exit(kExitFailed);
}

void fail(const std::string& message) {
    ++run().tally.failed;
    run().progress->error(message);
}

// Decodes one script into its output file. The output is touched only once the script is
// open, so a script that cannot be read leaves an earlier output alone; a script that fails
// part-way still gets the lines decoded before the error, as the desktop program shows them.
void runJob(const BatchJob& job, const ConstantsTable& constants, const std::string& outputRoot) {
    std::optional<ScriptFile> script;
    try {
        script.emplace(job.script);
    } catch (const Error& error) {
        fail(job.script + ": " + error.what());
        return;
    }
    std::string decodeFailure;
    std::size_t unknownCodes = 0;
    try {
        OutputFileSink file(job.output, outputRoot);
        OutputLines lines(file);
        try {
            unknownCodes = DecompileScript(*script, job.script, lines, constants);
        } catch (const OutputError&) {
            // The output's own failure; commit() below throws it again.
        } catch (const Error& error) {
            decodeFailure = job.script + ": " + error.what();
        }
        file.commit();
    } catch (const Error& error) {
        if (!decodeFailure.empty()) run().progress->error(decodeFailure);
        fail(job.output + ": " + error.what());
        return;
    }
    if (!decodeFailure.empty()) {
        fail(decodeFailure);
        return;
    }
    ++run().tally.decoded;
    if (unknownCodes != 0) ++run().tally.withUnknown;
}

// The order in which the workers take the jobs: one from each output folder in turn, so that
// workers running side by side write into different folders instead of queueing on one.
std::vector<const BatchJob*> interleaveByFolder(const std::vector<const BatchJob*>& jobs) {
    // Each job's place among the jobs of its folder; ordering by that place first deals the
    // folders out in turn.
    std::map<std::string, std::size_t> seen;
    std::vector<std::pair<std::size_t, const BatchJob*>> ranked;
    ranked.reserve(jobs.size());
    for (const BatchJob* job : jobs) ranked.emplace_back(seen[outputFolderOf(*job)]++, job);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const BatchJob*> order;
    order.reserve(jobs.size());
    for (const auto& [rank, job] : ranked) order.push_back(job);
    return order;
}

unsigned workerCount(const Options& options, std::size_t jobs) {
    unsigned workers = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
    workers = std::clamp(workers, 1u, kMostJobs);
    return static_cast<unsigned>(std::min<std::size_t>(workers, std::max<std::size_t>(jobs, 1)));
}

// Runs work on count threads, this one included. When the system refuses a thread (a limit on
// processes, say), the work goes on with the workers that did start.
void runWorkers(unsigned count, const std::function<void()>& work) {
    std::vector<std::jthread> workers;
    for (unsigned i = 1; i < count; ++i) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error& error) {
            run().progress->error("note: only " + std::to_string(i) + " of " +
                                  std::to_string(count) + " workers could be started (" +
                                  error.what() + "); going on with those");
            break;
        }
    }
    work();
    workers.clear();  // joins
}

// The output folder, made if missing, and its real path, against which every output is held.
std::string prepareOutputFolder(const std::string& outputDir) {
    std::error_code ignored;
    std::filesystem::create_directories(outputDir, ignored);
    char real[PATH_MAX];
    if (::realpath(outputDir.c_str(), real) == nullptr) throwFileError(errno, outputDir);
    return real;
}

}  // namespace

int decodeBatch(const Options& options, const ConstantsTable& constants) {
    const BatchPlan plan = planBatch(options.paths, options.outputDir);
    const std::vector<std::string> overwrites = findOverwrites(plan.jobs);
    if (!overwrites.empty()) {
        for (const std::string& problem : overwrites) printError(problem);
        printError("nothing written");
        return kExitUsage;
    }

    // Before any other thread exists, so that every one of them leaves the signals to it.
    endCleanlyOnSignals(endOnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    onBrokenStandardError(endOnBrokenPipe);
    run().progress.emplace(plan.jobs.size());
    for (const std::string& error : plan.errors) fail(error);

    std::string outputRoot;
    try {
        outputRoot = prepareOutputFolder(options.outputDir);
    } catch (const Error& error) {
        fail(options.outputDir + ": " + error.what());
        summarize();
        return kExitFailed;
    }
    // A folder that cannot be made is named once; each of its scripts counts as failed.
    const std::map<std::string, std::string> badFolders =
        makeOutputFolders(plan.jobs, options.outputDir, outputRoot);
    for (const auto& [folder, message] : badFolders) run().progress->error(folder + ": " + message);
    std::vector<const BatchJob*> runnable;
    for (const BatchJob& job : plan.jobs) {
        if (badFolders.count(outputFolderOf(job)) == 0) {
            runnable.push_back(&job);
        } else {
            ++run().tally.failed;
            run().progress->advance();
        }
    }

    const std::vector<const BatchJob*> order = interleaveByFolder(runnable);
    std::atomic<std::size_t> next{0};
    runWorkers(workerCount(options, order.size()), [&] {
        for (std::size_t i; (i = next++) < order.size();) {
            runJob(*order[i], constants, outputRoot);
            run().progress->advance();
        }
    });
    summarize();
    return run().tally.failed != 0 ? kExitFailed : 0;
}

}  // namespace korvel::cli
