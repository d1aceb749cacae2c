// korvel-bench-count: decodes a script as korvel-decode does, but only counts the text, and
// prints its size in bytes and its number of lines. The benchmarks use it to learn how much a
// worst case writes without sending gigabytes through a pipe. With --map it also collects the
// line map, as the desktop program does, so that the map's cost can be told from the decode's.

#include <cstdio>
#include <cstring>

#include "bench/counting_sink.h"
#include "constants/constants_table.h"
#include "decoder/decompile.h"
#include "base/errors.h"

int main(int argc, char** argv) {
    const bool withMap = argc > 1 && std::strcmp(argv[1], "--map") == 0;
    if (withMap) {
        --argc;
        ++argv;
    }
    if (argc != 3) {
        std::fputs("Usage: korvel-bench-count [--map] CONSTANTS SCRIPT\n", stderr);
        return 2;
    }
    korvel::LineMap map;
    korvel::ConstantsTable constants;
    korvel::bench::CountingSink sink;
    korvel::OutputLines lines(sink);
    int status = 0;
    try {
        constants.LoadConstantsFrom(argv[1]);
        korvel::DecompileFile(argv[2], lines, constants, withMap ? &map : nullptr);
    } catch (const korvel::Error& error) {
        // The lines before the error count too, as korvel-decode writes them.
        std::fprintf(stderr, "korvel-bench-count: %s\n", error.what());
        status = 1;
    }
    std::printf("%llu %zu\n", static_cast<unsigned long long>(sink.bytes()), lines.count());
    return status;
}
