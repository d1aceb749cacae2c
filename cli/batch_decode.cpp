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
#include "cli/error_text.h"
#include "cli/job_queue.h"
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
    std::optional<JobQueue> queue;
    bool quiet = false;
};

Run& run() {
    static Run* const instance = new Run;
    return *instance;
}

void summarize() {
    if (run().quiet) return;
    const Tally& tally = run().tally;
    run().progress->summary(tally.decoded, tally.withUnknown, tally.failed);
}

// A batch interrupted by the user says what it did, after its temporaries are gone, and ends
// with the status a shell gives a program ended by that signal. The lines of the scripts that
// finished, held for their turn, are not lost.
void endOnSignal(int signal) {
    if (run().queue) run().queue->flush();
    summarize();
    std::_Exit(128 + signal);
}

// With nobody reading standard error any more, nobody hears of the rest either.
void endOnBrokenPipe() {
    removeAllTemporaries();
    std::_Exit(kExitFailed);
}

// What a job has to say: its lines on standard error, held until the jobs before it have
// spoken.
using Report = std::vector<std::string>;

Report failed(std::string message) {
    ++run().tally.failed;
    return {std::move(message)};
}

// Decodes one script into its output file. The output is touched only once the script is
// open, so a script that cannot be read leaves an earlier output alone; a script that fails
// part-way still gets the lines decoded before the error, as the desktop program shows them.
Report runJob(const BatchJob& job, const Options& options, const ConstantsTable& constants,
              const std::string& outputRoot) {
    std::optional<ScriptFile> script;
    try {
        script.emplace(job.script);
    } catch (const Error& error) {
        return failed(job.script + ": " + errorText(error));
    }
    std::string decodeFailure;
    std::size_t unknownCodes = 0;
    try {
        OutputFileSink file(job.output, outputRoot);
        OutputLines lines(file);
        lines.setOffsetPrefixes(options.offsets);
        try {
            unknownCodes = DecompileScript(*script, job.script, lines, constants);
        } catch (const OutputError&) {
            // The output's own failure; commit() below throws it again.
        } catch (const Error& error) {
            decodeFailure = job.script + ": " + errorText(error);
        }
        file.commit();
    } catch (const Error& error) {
        Report report = failed(job.output + ": " + error.what());
        if (!decodeFailure.empty()) report.insert(report.begin(), decodeFailure);
        return report;
    }
    if (!decodeFailure.empty()) return failed(decodeFailure);
    if (unknownCodes == 0) {
        ++run().tally.decoded;
        return {};
    }
    // Its text is written all the same; a build that asked for it fails on it.
    const std::string named = job.script + ": " + unknownCodesText(unknownCodes);
    if (options.failOnUnknown) return failed(named);
    ++run().tally.decoded;
    ++run().tally.withUnknown;
    if (options.quiet) return {};
    return {named};
}

// The output folders that could not be made, with the message of the cause and the first job
// that goes into each.
struct BadFolder {
    std::string message;
    std::size_t firstJob;
};
using BadFolders = std::map<std::string, BadFolder>;

BadFolders findBadFolders(const std::vector<BatchJob>& jobs, const std::string& outputDir,
                          const std::string& outputRoot) {
    BadFolders bad;
    const std::map<std::string, std::string> failed =
        makeOutputFolders(jobs, outputDir, outputRoot);
    if (failed.empty()) return bad;
    for (std::size_t job = 0; job < jobs.size(); ++job) {
        const std::string folder = outputFolderOf(jobs[job]);
        if (const auto found = failed.find(folder); found != failed.end())
            bad.emplace(folder, BadFolder{found->second, job});
    }
    return bad;
}

// Runs the job, or fails it when its output folder could not be made (the folder is named with
// the first of its jobs). Nothing a script does may end the run with the others unreported.
Report runOrFail(std::size_t index, const std::vector<BatchJob>& jobs, const Options& options,
                 const ConstantsTable& constants, const std::string& outputRoot,
                 const BadFolders& badFolders) {
    const BatchJob& job = jobs[index];
    const std::string folder = outputFolderOf(job);
    if (const auto bad = badFolders.find(folder); bad != badFolders.end()) {
        ++run().tally.failed;
        if (bad->second.firstJob != index) return {};
        return {folder + ": " + bad->second.message};
    }
    try {
        return runJob(job, options, constants, outputRoot);
    } catch (const std::exception& error) {
        return failed(job.script + ": error: " + error.what());
    }
}

// For each job, a number that names its output folder.
std::vector<std::size_t> folderNumbers(const std::vector<BatchJob>& jobs) {
    std::map<std::string, std::size_t> numbers;
    std::vector<std::size_t> folderOfJob;
    folderOfJob.reserve(jobs.size());
    for (const BatchJob& job : jobs)
        folderOfJob.push_back(numbers.emplace(outputFolderOf(job), numbers.size()).first->second);
    return folderOfJob;
}

unsigned workerCount(const Options& options, std::size_t jobs) {
    unsigned workers = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
    workers = std::clamp(workers, 1u, kMostJobs);
    return static_cast<unsigned>(std::min<std::size_t>(workers, std::max<std::size_t>(jobs, 1)));
}

// Runs work on count threads, this one included. When the system refuses a thread (a limit on
// processes, say), the work goes on with the workers that did start.
void runWorkers(unsigned count, bool quiet, const std::function<void()>& work) {
    std::vector<std::jthread> workers;
    for (unsigned i = 1; i < count; ++i) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error& error) {
            if (!quiet)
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
    BatchPlan plan = planBatch(options.paths, options.outputDir);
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
    run().quiet = options.quiet;
    run().progress.emplace(plan.jobs.size(), !options.quiet);
    bool pathWithoutScripts = false;
    std::vector<QueuedNote> notes;
    for (PlanNote& note : plan.notes) {
        if (note.isError) ++run().tally.failed;
        pathWithoutScripts = pathWithoutScripts || !note.isError;
        notes.push_back({note.beforeJob, std::move(note.message)});
    }
    run().queue.emplace(folderNumbers(plan.jobs), std::move(notes),
                        [](const std::string& line) { run().progress->error(line); });
    const auto exitStatus = [&] {
        run().queue->flush();
        summarize();
        return run().tally.failed != 0 || pathWithoutScripts ? kExitFailed : 0;
    };

    std::string outputRoot;
    try {
        outputRoot = prepareOutputFolder(options.outputDir);
    } catch (const Error& error) {
        ++run().tally.failed;
        run().progress->error(options.outputDir + ": " + error.what());
        return exitStatus();
    }
    // A folder that cannot be made is named once, with the first of its scripts; each of them
    // counts as failed.
    const BadFolders badFolders = findBadFolders(plan.jobs, options.outputDir, outputRoot);
    runWorkers(workerCount(options, plan.jobs.size()), options.quiet, [&] {
        while (const std::optional<std::size_t> job = run().queue->take()) {
            run().queue->finish(
                *job, runOrFail(*job, plan.jobs, options, constants, outputRoot, badFolders));
            run().progress->advance();
        }
    });
    return exitStatus();
}

}  // namespace korvel::cli
