#include "cli/batch_decode.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/atomic_file_sink.h"
#include "cli/batch_jobs.h"
#include "cli/progress.h"
#include "decoder/decompile.h"
#include "decoder/errors.h"
#include "decoder/output_lines.h"

namespace korvel::cli {
namespace {

struct Tally {
    std::atomic<std::size_t> decoded{0};
    std::atomic<std::size_t> withUnknown{0};
    std::atomic<std::size_t> failed{0};
};

// Decodes one script into its output file. A script that fails to decode still gets the lines
// decoded before the error, as the desktop program would show them.
void runJob(const BatchJob& job, const ConstantsTable& constants, Tally& tally,
            Progress& progress) {
    std::error_code folderError;
    std::filesystem::create_directories(std::filesystem::path(job.output).parent_path(),
                                        folderError);
    std::string failure;
    std::size_t unknownCodes = 0;
    try {
        AtomicFileSink file(job.output);
        OutputLines lines(file);
        try {
            ScriptFile script(job.script);
            unknownCodes = DecompileScript(script, job.script, lines, constants);
        } catch (const Error& error) {
            failure = job.script + ": " + error.what();
        }
        lines.finish();
        file.commit();
    } catch (const Error& error) {
        if (failure.empty()) failure = job.output + ": " + error.what();
    }
    if (!failure.empty()) {
        ++tally.failed;
        progress.error(failure);
    } else {
        ++tally.decoded;
        if (unknownCodes != 0) ++tally.withUnknown;
    }
    progress.advance();
}

unsigned workerCount(const Options& options, std::size_t jobs) {
    unsigned workers = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
    workers = std::max(1u, workers);
    return static_cast<unsigned>(std::min<std::size_t>(workers, std::max<std::size_t>(jobs, 1)));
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

    Progress progress(plan.jobs.size());
    Tally tally;
    for (const std::string& error : plan.errors) {
        ++tally.failed;
        progress.error(error);
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < plan.jobs.size();)
            runJob(plan.jobs[i], constants, tally, progress);
    };
    std::vector<std::jthread> workers;
    const unsigned count = workerCount(options, plan.jobs.size());
    for (unsigned i = 1; i < count; ++i) workers.emplace_back(work);
    work();
    workers.clear();  // joins

    progress.summary(tally.decoded, tally.withUnknown, tally.failed);
    return tally.failed != 0 ? kExitFailed : 0;
}

}  // namespace korvel::cli
