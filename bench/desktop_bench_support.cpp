#include "bench/desktop_bench_support.h"

#include <QCoreApplication>
#include <algorithm>
#include <filesystem>

namespace korvel::bench {

DesktopBenchOptions parseDesktopBenchOptions(int argc, char** argv, std::size_t defaultLines) {
    DesktopBenchOptions options;
    options.lines = defaultLines;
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

}  // namespace korvel::bench
