// korvel-bench-gen: writes the inputs of the benchmarks. Every output is fully determined by
// its arguments, so a run can reuse files made by an earlier one.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "bench/script_generator.h"
#include "constants/value_text.h"

namespace {

using namespace korvel::bench;

constexpr const char* kUsage =
    "Usage: korvel-bench-gen constants FILE [SEED]\n"
    "       korvel-bench-gen colliding FILE COUNT\n"
    "       korvel-bench-gen random-constants FILE COUNT [SEED]\n"
    "       korvel-bench-gen realistic|texts|wide FILE SIZE [SEED]\n"
    "       korvel-bench-gen unknown FILE SIZE [BYTE]\n"
    "       korvel-bench-gen noise FILE SIZE [SEED]\n"
    "       korvel-bench-gen deep FILE DEPTH [SEED]\n"
    "       korvel-bench-gen tree FOLDER COUNT [SEED]\n"
    "SIZE may end in K, M or G (binary units). The scripts use the constants of the same SEED.\n";

// Ends with status 2, which keeps a wrong command line apart from a failed write or check, which
// ends with 1.
[[noreturn]] void usage() {
    std::fputs(kUsage, stderr);
    std::exit(2);
}

// Reads decimal digits with an optional binary unit: for "4K" the unit becomes 1024, the suffix is
// cut off, the digits give 4 and the result is 4096. Counts, seeds and the byte of "unknown" pass
// through here too, so they accept the same suffixes.
std::uint64_t parseNumber(std::string_view text) {
    if (text.empty()) usage();
    std::uint64_t unit = 1;
    switch (text.back()) {
        case 'K':
            unit = 1ull << 10;
            break;
        case 'M':
            unit = 1ull << 20;
            break;
        case 'G':
            unit = 1ull << 30;
            break;
        default:
            break;
    }
    if (unit != 1) text.remove_suffix(1);
    std::uint64_t value = 0;
    for (const char c : text) {
        // A sign, a space or a lowercase unit also ends in the usage text, since only the last
        // character is tried as a unit.
        if (c < '0' || c > '9') usage();
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value * unit;
}

// A file written through a large buffer; exits with a message when writing fails.
class OutputFile {
  public:
    explicit OutputFile(const std::string& path)
        : path_(path), file_(std::fopen(path.c_str(), "wb")) {
        if (file_ == nullptr) fail();
        // The buffer has to be set before the first write to the stream; with a null pointer the C
        // library allocates it.
        std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    }
    ~OutputFile() {
        // fclose writes out what is still buffered, so an error on the last bytes can surface only
        // here and must be checked.
        if (file_ != nullptr && std::fclose(file_) != 0) fail();
    }
    // A copy would hold the same FILE pointer and close it a second time.
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The returned sink keeps a pointer to this object, so it may be called only while the
    // OutputFile is alive.
    ByteSink sink() {
        return [this](std::string_view bytes) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail();
        };
    }

  private:
    // perror reads errno, so this has to be called straight after the call that failed. std::exit
    // does not unwind the stack, so a local OutputFile is not closed again by its destructor.
    [[noreturn]] void fail() {
        std::perror(path_.c_str());
        std::exit(1);
    }

    std::string path_;
    std::FILE* file_;
};

// Writes a constants table whose values must read back exactly, after checking that they do: a
// value read back as another float would no longer be the key it was made to be.
void writeExactConstants(const std::string& path, const std::vector<NamedConstant>& constants) {
    // Every value is checked before the file is opened, so a failed check leaves a file already at
    // path untouched.
    for (const NamedConstant& constant : constants) {
        const std::string text = exactValueText(constant.value);
        float value = 0;
        bool exact = false;
        try {
            // The bits are compared because float equality would take 0.0 and -0.0 for the same
            // value. If parsing throws, exact stays false and the error is reported below.
            exact =
                korvel::parseValueText(text, value) &&
                std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(constant.value);
        } catch (const korvel::Error&) {
        }
        if (!exact) {
            std::fprintf(stderr, "korvel-bench-gen: %s does not read back exactly\n", text.c_str());
            std::exit(1);
        }
    }
    const std::string text = exactConstantsFileText(constants);
    // The temporary OutputFile lives until the end of this statement, so the file is closed and
    // checked before its size is printed.
    OutputFile(path).sink()(text);
    std::printf("%zu\n", text.size());
}

// count realistic scripts of 1 to 24 KiB in a tree of folders two levels deep, 50 to a folder.
std::uint64_t generateTree(const std::string& folder, std::uint64_t count, std::uint64_t seed,
                           const std::vector<NamedConstant>& constants) {
    Random rng(seed);
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        // Script 560 becomes set01/part1/script00560.IBI: 560 / 500 is 1, 560 / 50 % 10 is 1, and
        // 560 is a multiple of 16.
        char relative[64];
        // Some names in capitals: the decoder takes any case of "ibi".
        std::snprintf(relative, sizeof relative, "set%02u/part%u/script%05u.%s",
                      static_cast<unsigned>(i / 500), static_cast<unsigned>(i / 50 % 10),
                      static_cast<unsigned>(i), i % 16 == 0 ? "IBI" : "ibi");
        const std::filesystem::path path = std::filesystem::path(folder) / relative;
        // OutputFile does not create folders, so they must exist first; finding them already there
        // is no error.
        std::filesystem::create_directories(path.parent_path());
        OutputFile file(path.string());
        total += generateRealistic(static_cast<std::uint64_t>(rng.between(1, 24)) << 10, rng.next(),
                                   constants, file.sink());
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) usage();
    const std::string_view kind = argv[1];
    const std::string path = argv[2];
    // Gives an optional trailing argument, or fallback when the command line ends before index.
    const auto argument = [&](int index, std::uint64_t fallback) {
        return argc > index ? parseNumber(argv[index]) : fallback;
    };
    if (kind == "constants") {
        const std::string text = constantsFileText(makeConstants(argument(3, 1)));
        OutputFile file(path);
        file.sink()(text);
        std::printf("%zu\n", text.size());
        return 0;
    }
    // Only "constants" does without a third argument, so the check for it comes after that case.
    if (argc < 4) usage();
    if (kind == "colliding" || kind == "random-constants") {
        const auto count = static_cast<std::uint32_t>(parseNumber(argv[3]));
        writeExactConstants(path, kind == "colliding" ? makeCollidingConstants(count)
                                                      : makeRandomConstants(count, argument(4, 1)));
        return 0;
    }
    const std::uint64_t amount = parseNumber(argv[3]);
    // For "unknown" this position holds the byte instead; the seed read from it does not affect
    // that output.
    const std::uint64_t seed = argument(4, 1);
    const std::vector<NamedConstant> constants = makeConstants(seed);
    // Here path names a folder, so this case must return before path is opened as a file below.
    if (kind == "tree") {
        std::printf("%llu\n",
                    static_cast<unsigned long long>(generateTree(path, amount, seed, constants)));
        return 0;
    }
    std::uint64_t written = 0;
    {
        // The enclosing block closes the file before the count is printed, so a failure on closing
        // ends the program without reporting a size.
        OutputFile file(path);
        const ByteSink sink = file.sink();
        if (kind == "realistic")
            written = generateRealistic(amount, seed, constants, sink);
        else if (kind == "texts")
            written = generateLongTexts(amount, seed, constants, sink);
        else if (kind == "wide")
            written = generateWideStatements(amount, seed, constants, sink);
        else if (kind == "unknown")
            written =
                generateRepeatedByte(amount, static_cast<std::uint8_t>(argument(4, 200)), sink);
        else if (kind == "noise")
            written = generateNoise(amount, seed, sink);
        else if (kind == "deep")
            written =
                generateDeepNesting(static_cast<std::uint32_t>(amount), seed, constants, sink);
        else
            usage();
    }
    std::printf("%llu\n", static_cast<unsigned long long>(written));
    return 0;
}
