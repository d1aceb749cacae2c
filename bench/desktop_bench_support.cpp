/*
 * Gives the desktop benchmarks their shared steps: options are parsed first, scripts are built in
 * memory and written out, and settle and nowNs then bracket what is timed.
 */
#include "bench/desktop_bench_support.h"

#include <time.h>

#include <QCoreApplication>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace korvel::bench {

DesktopBenchOptions parseDesktopBenchOptions(int argc, char** argv, std::size_t defaultLines) {
    DesktopBenchOptions options;
    options.lines = defaultLines;
    // Arguments are taken in pairs, so a last key without a value is dropped and an unknown key is
    // skipped with its value. --repeats 0 becomes 1, so there is a run to report.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--lines")
            options.lines = std::stoul(value);
        else if (key == "--work")
            options.work = std::filesystem::absolute(value).string();  // the dialogs answer so
        else if (key == "--repeats")
            options.repeats = std::max(1, std::stoi(value));
    }
    return options;
}

void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

std::int64_t nowNs() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream buffers, so a full disk may show only at the flush. A failed open or write leaves
    // the stream failed as well, so this one test covers all three.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string realisticScript(std::uint64_t size, std::uint64_t seed,
                            const std::vector<NamedConstant>& constants) {
    std::string script;
    generateRealistic(size, seed, constants,
                      [&script](std::string_view bytes) { script.append(bytes); });
    return script;
}

}  // namespace korvel::bench
