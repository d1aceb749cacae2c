#include "cli/batch_decode.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/atomic_file_sink.h"
#include "cli/batch_jobs.h"
#include "cli/progress.h"
#include "decoder/decompile.h"
#include "base/errors.h"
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

// Makes every output folder once, before the workers start. A folder that cannot be made shows
// as the failure of each script that goes into it.
void makeOutputFolders(const std::vector<BatchJob>& jobs) {
    std::set<std::filesystem::path> folders;
    for (const BatchJob& job : jobs) folders.insert(std::filesystem::path(job.output).parent_path());
    for (const std::filesystem::path& folder : folders) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
}

// The order in which the workers take the jobs: one from each output folder in turn, so that
// workers running side by side write into different folders instead of queueing on one.
std::vector<const BatchJob*> interleaveByFolder(const std::vector<BatchJob>& jobs) {
    // Each job's place among the jobs of its folder; ordering by that place first deals the
    // folders out in turn.
    std::map<std::filesystem::path, std::size_t> seen;
    std::vector<std::pair<std::size_t, const BatchJob*>> ranked;
    ranked.reserve(jobs.size());
    for (const BatchJob& job : jobs)
        ranked.emplace_back(seen[std::filesystem::path(job.output).parent_path()]++, &job);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const BatchJob*> order;
    order.reserve(jobs.size());
    for (const auto& [rank, job] : ranked) order.push_back(job);
    return order;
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
    makeOutputFolders(plan.jobs);
    const std::vector<const BatchJob*> order = interleaveByFolder(plan.jobs);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < order.size();)
            runJob(*order[i], constants, tally, progress);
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
