/*
 * Generates seeded test scripts in binary form, along with tables of named constants and their
 * text form. Each script generator but the repeated-byte and noise ones drives a Writer, which
 * draws values and statements from one random stream into a ScriptBuilder and passes the finished
 * bytes to the caller's sink in chunks. A block states its member count before its members, so the
 * kinds of value are drawn first, counted, and only then written. Writer's flush has to come
 * between whole statements, and a forced flush at the end hands on what is left.
 */
#include "bench/script_generator.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <memory>

#include "tests/support/script_builder.h"

namespace korvel::bench {
namespace {

using testing::ScriptBuilder;

// Statement codes of the format.
enum Code : std::uint8_t {
    // The underlying type is one byte and the enum is unscoped, so the codes go straight into
    // block() and into the std::uint8_t tables below without casts.
    kAffect = 19,
    kSound = 20,
    kMove = 21,
    kRotate = 22,
    kWait = 23,
    kBlockEnd = 25,
    kSet = 26,
    kLoop = 27,
    kPrint = 29,
    kUse = 30,
    kFlush = 31,
    kRun = 32,
    kKill = 33,
    kRemove = 34,
    kCamera = 35,
    kIf = 38,
    kElse = 39,
    kTask = 41,
    kDo = 42,
    kDeclare = 43,
    kFree = 44,
    kSignal = 46,
    kWaitSignal = 47,
    kPlay = 48,
};

// The statements of one line with a fixed list of members: 'P' any value, 'C' a float that
// stands for a constant.
struct OneLineShape {
    std::uint8_t code;
    // At most two letters: oneLine keeps the drawn kinds in an array of two.
    std::string_view members;
};

// The first entry must stay a statement that can stand alone, because generateDeepNesting puts
// kOneLine[0] at the innermost level. statement() picks by index, so repeating a row would make
// that statement more frequent.
constexpr std::array<OneLineShape, 16> kOneLine = {{
    {kWait, "P"},
    {kDo, "P"},
    {kRun, "P"},
    {kKill, "P"},
    {kRemove, "P"},
    {kPrint, "P"},
    {kFree, "P"},
    {kUse, "P"},
    {kSignal, "P"},
    {kWaitSignal, "P"},
    {kSound, "PP"},
    {kRotate, "PP"},
    {kPlay, "PP"},
    {kSet, "PP"},
    {kDeclare, "CP"},
    {kFlush, ""},
}};

// Lower-case a to z only: makeConstants turns these into capitals by arithmetic on the letters,
// which would garble any other character.
constexpr std::array<std::string_view, 24> kWords = {
    "guard", "door",  "alpha",  "bravo",  "scout", "crate",  "light",  "train",
    "gate",  "tower", "sniper", "radio",  "truck", "bridge", "cellar", "harbor",
    "pilot", "medic", "signal", "bunker", "ridge", "convoy", "beacon", "target",
};

constexpr std::array<std::string_view, 8> kPrefixes = {
    "CHR_", "CAM_", "SND_", "FX_", "ITEM_", "TEAM_", "MOVE_", "SET_",
};

// Members of each value kind, counted as a block's member count counts them.
enum class Kind { kFloat, kString, kIdentifier, kVector, kGet, kRandom, kTag };

// A compound value counts itself as well as its parts: a vector is 1 + 3 floats = 4, and a get is
// 1 + a float + a name = 3. These numbers must agree with what member() writes, or the count in
// the block header would not match the members that follow.
int memberCount(Kind kind) {
    switch (kind) {
        case Kind::kVector:
            return 4;
        case Kind::kGet:
        case Kind::kRandom:
        case Kind::kTag:
            return 3;
        default:
            return 1;
    }
}

// For Writer this is a threshold and not a limit: a chunk ends after the statement or task that
// crosses it, so it may be larger. The byte generators treat it as the exact maximum.
constexpr std::size_t kChunkSize = 1 << 20;
// Has to equal the number of bytes a new ScriptBuilder starts with, since flush cuts this many off
// every chunk after the first.
constexpr std::size_t kFileHeaderSize = 8;

// Builds a script in chunks of about a megabyte and hands each on, so that a script of any size
// is written with little memory. Knows how to make realistic values and statements.
class Writer {
  public:
    // The constants and the sink are kept by reference, so both must outlive the Writer.
    Writer(std::uint64_t seed, const std::vector<NamedConstant>& constants, const ByteSink& out)
        : rng_(seed),
          constants_(constants),
          out_(out),
          builder_(std::make_unique<ScriptBuilder>()) {}

    // The reference is good only until the next flush that hands on a chunk, which replaces the
    // builder. Fetch it again after each flush.
    ScriptBuilder& b() { return *builder_; }
    Random& rng() { return rng_; }
    // Bytes handed on plus those still waiting, less the repeated file header. Just after a flush
    // the new builder holds 8 bytes and skip_ is 8, so the total does not jump. Before the first
    // flush the 8 header bytes do count.
    std::uint64_t written() const { return written_ + builder_->bytes().size() - skip_; }

    // Hands on the chunk once it is big enough (or always, when forced).
    void flush(bool force = false) {
        // Both bytes and chunk look into the current builder, so the sink has to run before the
        // builder is replaced, and it must copy whatever it wants to keep. A forced flush straight
        // after another one passes an empty view.
        const std::string& bytes = builder_->bytes();
        if (!force && bytes.size() < kChunkSize) return;
        const std::string_view chunk = std::string_view(bytes).substr(skip_);
        out_(chunk);
        written_ += chunk.size();
        builder_ = std::make_unique<ScriptBuilder>();
        skip_ = kFileHeaderSize;  // every builder starts with a file header; only the first counts
    }

    // Float values ------------------------------------------------------------------------------

    float constantValue() {
        // With no constants there is nothing to index, so a small whole number takes the place of
        // a named value.
        if (constants_.empty()) return static_cast<float>(rng_.between(0, 99));
        return constants_[rng_.below(static_cast<std::uint32_t>(constants_.size()))].value;
    }

    float anyFloat() { return scriptFloat(rng_, constants_); }

    // Texts --------------------------------------------------------------------------------------

    // A name such as "guard_bridge_12".
    std::string name() {
        // Up to three parts; the longest words have six letters, so a name has at most 6 + 1 + 6 +
        // 1 + 2 = 16 characters, as in "sniper_bridge_40".
        std::string text(kWords[rng_.below(kWords.size())]);
        if (rng_.percent(50)) text.append("_").append(kWords[rng_.below(kWords.size())]);
        if (rng_.percent(60)) text.append("_").append(std::to_string(rng_.between(1, 40)));
        return text;
    }

    // A sentence of words, at most maxSize characters long.
    std::string sentence(std::size_t maxSize) {
        std::string text;
        const int words = rng_.between(2, 12);
        for (int i = 0; i < words; ++i) {
            const std::string_view word = kWords[rng_.below(kWords.size())];
            // The 1 is for the space, and it is counted for the first word too. With maxSize 12,
            // "guard" and then "bridge" just fit (5 + 6 + 1 = 12); with maxSize 5 even "guard" is
            // refused and the text stays empty.
            if (text.size() + word.size() + 1 > maxSize) break;
            if (!text.empty()) text.push_back(' ');
            text.append(word);
        }
        return text;
    }

    std::string anyText() { return rng_.percent(80) ? name() : sentence(120); }

    // A text of exactly size printable characters.
    std::string fullText(std::size_t size) {
        std::string text(size, ' ');
        for (char& c : text) c = static_cast<char>(rng_.between(32, 126));
        return text;
    }

    // Members ------------------------------------------------------------------------------------

    Kind parameterKind() {
        // The limits are cumulative, so each share is the difference from the limit before: 45 in
        // 100 floats, 18 strings, 8 identifiers, 14 vectors, 6 gets, 4 randoms and 5 tags. To
        // change one share, shift all the limits after it.
        const std::uint32_t roll = rng_.below(100);
        if (roll < 45) return Kind::kFloat;
        if (roll < 63) return Kind::kString;
        if (roll < 71) return Kind::kIdentifier;
        if (roll < 85) return Kind::kVector;
        if (roll < 91) return Kind::kGet;
        if (roll < 95) return Kind::kRandom;
        return Kind::kTag;
    }

    void member(Kind kind) {
        switch (kind) {
            case Kind::kFloat:
                b().floatMember(anyFloat());
                return;
            case Kind::kString:
                b().string(anyText());
                return;
            case Kind::kIdentifier:
                b().identifier(name());
                return;
            case Kind::kVector:
                b().vector(anyFloat(), anyFloat(), anyFloat());
                return;
            case Kind::kGet:
                b().get(constantValue(), name());
                return;
            case Kind::kRandom:
                // The lower bound stays at 10 or less and the upper starts at 10.5, so the range
                // is never empty or reversed.
                b().random(static_cast<float>(rng_.between(0, 10)),
                           static_cast<float>(rng_.between(10, 100)) + 0.5f);
                return;
            case Kind::kTag:
                b().tag(name(), constantValue());
                return;
        }
    }

    // Statements ---------------------------------------------------------------------------------

    void oneLine(const OneLineShape& shape) {
        // Two passes are needed because the header carries the count. The first draws the kinds
        // and adds up their sizes, and the second writes members of just those kinds. A "PP" shape
        // drawn as a vector and a string gives 4 + 1 = 5.
        std::array<Kind, 2> kinds{};
        int count = 0;
        for (std::size_t i = 0; i < shape.members.size(); ++i) {
            kinds[i] = shape.members[i] == 'C' ? Kind::kFloat : parameterKind();
            count += memberCount(kinds[i]);
        }
        b().block(shape.code, static_cast<std::uint8_t>(count));
        for (std::size_t i = 0; i < shape.members.size(); ++i) {
            if (shape.members[i] == 'C')
                b().floatMember(constantValue());
            else
                member(kinds[i]);
        }
    }

    // camera or move with members chosen by pick until count members (sub-members counted)
    // are written; camera's first member is always a float.
    template <typename Pick>
    void variable(std::uint8_t code, int count, Pick pick) {
        // Count must be from 1 to 255: it is stored in one byte, and camera writes its first float
        // whatever the count says.
        std::vector<Kind> kinds;
        int remaining = count;
        if (code == kCamera) {
            kinds.push_back(Kind::kFloat);
            --remaining;
        }
        while (remaining > 0) {
            Kind kind = pick();
            // A value too large for the room left becomes a float, which takes exactly one, so the
            // sum always lands on count. For a camera of 3 the first float leaves 2; a vector (4)
            // does not fit and becomes a float, leaving 1 for the last.
            if (memberCount(kind) > remaining) kind = Kind::kFloat;
            kinds.push_back(kind);
            remaining -= memberCount(kind);
        }
        b().block(code, static_cast<std::uint8_t>(count));
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            if (code == kCamera && i == 0)
                b().floatMember(constantValue());
            else
                member(kinds[i]);
        }
    }

    Kind cameraKind() {
        const std::uint32_t roll = rng_.below(100);
        if (roll < 50) return Kind::kFloat;
        if (roll < 75) return Kind::kVector;
        if (roll < 80) return Kind::kString;
        if (roll < 90) return Kind::kGet;
        if (roll < 95) return Kind::kRandom;
        return Kind::kTag;
    }

    // Vectors and floats make up 80 in 100. Strings and identifiers are never picked here, whereas
    // cameraKind allows a few strings.
    Kind moveKind() {
        const std::uint32_t roll = rng_.below(100);
        if (roll < 40) return Kind::kVector;
        if (roll < 80) return Kind::kFloat;
        if (roll < 88) return Kind::kGet;
        if (roll < 94) return Kind::kRandom;
        return Kind::kTag;
    }

    void camera() {
        variable(kCamera, rng_.between(1, 14), [this] { return cameraKind(); });
    }
    void move() {
        variable(kMove, rng_.between(1, 16), [this] { return moveKind(); });
    }

    Kind operandKind() {
        const std::uint32_t roll = rng_.below(100);
        if (roll < 50) return Kind::kFloat;
        if (roll < 70) return Kind::kGet;
        if (roll < 82) return Kind::kString;
        if (roll < 92) return Kind::kIdentifier;
        if (roll < 96) return Kind::kRandom;
        return Kind::kTag;
    }

    // The header block of a block opening with its members.
    void opening(std::uint8_t code) {
        switch (code) {
            case kTask:
                b().block(kTask, 1).string(name());
                return;
            case kAffect:
                b().block(kAffect, 2).string(name()).floatMember(constantValue());
                return;
            case kIf: {
                // The operands are drawn before the header for the sake of the count, in which the
                // operator takes one place: a float against a get is 1 + 1 + 3 = 5.
                const Kind left = operandKind();
                const Kind right = operandKind();
                b().block(kIf,
                          static_cast<std::uint8_t>(memberCount(left) + 1 + memberCount(right)));
                member(left);
                b().op(static_cast<std::uint8_t>(rng_.between(15, 18)));
                member(right);
                return;
            }
            case kElse:
                b().block(kElse);
                return;
            // kLoop arrives here, and so would any code without a case of its own, which would
            // silently be written as a loop.
            default:
                b().block(kLoop, 1).floatMember(static_cast<float>(rng_.between(1, 50)));
                return;
        }
    }

    void blockEnd() { b().block(kBlockEnd); }

    // A block with its body, and for an if sometimes an else block after it.
    void block(std::uint8_t code, int depth) {
        // Recursion runs from here through body and statement and back. Every opening gets its own
        // block end, and the else block follows the end of the if block instead of sitting inside
        // it, with its body at the same depth.
        opening(code);
        body(depth + 1);
        blockEnd();
        if (code == kIf && rng_.percent(40)) {
            opening(kElse);
            body(depth + 1);
            blockEnd();
        }
    }

    void statement(int depth) {
        const std::uint32_t roll = rng_.below(100);
        // The depth test is what stops the recursion: bodies at depth 6 hold no further blocks.
        // There a roll under 24 falls through to the next test, so cameras rise from 6 to 30 in
        // 100.
        if (depth < 6 && roll < 24) {
            // Repeats act as weights: of eight picks, two are loops, three ifs, two affects and
            // one a task.
            static constexpr std::array<std::uint8_t, 8> kBlocks = {kLoop, kLoop,   kIf,     kIf,
                                                                    kIf,   kAffect, kAffect, kTask};
            block(kBlocks[rng_.below(kBlocks.size())], depth);
            return;
        }
        if (roll < 30) return camera();
        if (roll < 38) return move();
        oneLine(kOneLine[rng_.below(kOneLine.size())]);
    }

    void body(int depth) {
        const int statements = depth <= 1 ? rng_.between(4, 16) : rng_.between(1, 6);
        for (int i = 0; i < statements; ++i) statement(depth);
    }

  private:
    // Every choice comes from this one stream, so adding, dropping or moving a draw changes
    // everything generated after it for the same seed.
    Random rng_;
    const std::vector<NamedConstant>& constants_;
    const ByteSink& out_;
    std::unique_ptr<ScriptBuilder> builder_;
    // Bytes already given to the sink; written() adds the ones still in the builder.
    std::uint64_t written_ = 0;
    std::size_t skip_ = 0;  // the first chunk keeps its file header
};

std::string valueText(float value) {
    std::array<char, 32> text{};
    // std::to_chars writes the shortest text that reads back as the same float and adds no
    // terminator, so the length has to come from result.ptr.
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

}  // namespace

float scriptFloat(Random& rng, const std::vector<NamedConstant>& constants) {
    switch (rng.below(10)) {
        case 0:
        case 1:
            // An empty table leaves the switch and yields a position, so the list may be empty.
            if (constants.empty()) break;
            return constants[rng.below(static_cast<std::uint32_t>(constants.size()))].value;
        case 2:
        case 3:
            return static_cast<float>(rng.between(0, 20));  // counts and flags
        case 4:
            return static_cast<float>(rng.between(0, 359));  // angles
        case 5:
            return static_cast<float>(rng.between(0, 999)) / 1000.0f;  // fractions
        default:
            break;
    }
    // Reached by four draws in ten: hundredths from -5000 to 5000, so -12345 becomes -123.45.
    return static_cast<float>(rng.between(-500000, 500000)) / 100.0f;  // positions
}

std::vector<NamedConstant> makeConstants(std::uint64_t seed) {
    // Changing the seed keeps these draws apart from those of a script generated with the same
    // seed.
    Random rng(seed ^ 0xC0A57A17ull);
    std::vector<NamedConstant> constants;
    constexpr int kCount = 320;
    for (int i = 0; i < kCount; ++i) {
        // Four bands of values that cannot collide: quarters, whole numbers from 1000, negative
        // halves, whole numbers from 10000. Each is exact as a float and in a few digits.
        float value = 0;
        // With i from 0 to 319 the bands run from 0.25 to 79.25, from 1001 to 1317, from -1.5 down
        // to -159.5, and from 10009 to 10957. A larger kCount would in time make them overlap.
        switch (i % 4) {
            case 0:
                value = 0.25f * static_cast<float>(i + 1);
                break;
            case 1:
                value = static_cast<float>(1000 + i);
                break;
            case 2:
                value = -0.5f * static_cast<float>(i + 1);
                break;
            default:
                value = static_cast<float>(10000 + 3 * i);
                break;
        }
        std::string name(kPrefixes[rng.below(kPrefixes.size())]);
        for (const char c : kWords[rng.below(kWords.size())])
            name.push_back(static_cast<char>(c - 'a' + 'A'));
        // The index makes every name unique even when prefix and word repeat, as in
        // "CHR_GUARD_12".
        name.append("_").append(std::to_string(i));
        constants.push_back({value, std::move(name)});
    }
    // A seeded shuffle, so the order of the file does not follow the bands.
    for (std::size_t i = constants.size() - 1; i > 0; --i)
        std::swap(constants[i], constants[rng.below(static_cast<std::uint32_t>(i + 1))]);
    return constants;
}

// A title line, then one "value,name" line for each constant, such as "0.25,CAM_DOOR_0", with CRLF
// line ends.
std::string constantsFileText(const std::vector<NamedConstant>& constants) {
    std::string text = "Generated constants for the benchmarks\r\n";
    for (const NamedConstant& constant : constants)
        text.append(valueText(constant.value)).append(",").append(constant.name).append("\r\n");
    return text;
}

namespace {

// The inverse of an odd number modulo 2^32, by Newton's iteration: each step doubles the
// number of correct low bits, and an odd number is its own inverse to three bits.
constexpr std::uint32_t inverse(std::uint32_t odd) {
    std::uint32_t x = odd;
    // The correct bits go 3, 6, 12, 24, 48, so four steps cover 32 bits and three would not. For
    // odd = 3 the first step gives 3 * (2 - 9) = -21, and 3 * -21 = -63, which is 1 modulo 64.
    // Unsigned wrap-around does the modulo.
    for (int i = 0; i < 4; ++i) x *= 2 - odd * x;
    return x;
}

constexpr std::uint32_t kFibonacciMultiplier = 2654435769u;
static_assert(kFibonacciMultiplier * inverse(kFibonacciMultiplier) == 1);

// The bit patterns whose exponent is all ones: the infinities, which no value text reads as,
// and the NaNs, which a lookup never finds.
bool isNanOrInfinity(std::uint32_t bits) { return (bits & 0x7F800000u) == 0x7F800000u; }

// The same name for every generated key, so that both tables cost the same to read.
std::string keyName(std::uint32_t i) { return "KEY_" + std::to_string(i); }

}  // namespace

// Multiplying a key by kFibonacciMultiplier gives back its small index i modulo 2^32. A hash that
// takes the top bits of that product sees almost no difference: for every i below 32768 the top 17
// bits are zero. The keys themselves still differ, because multiplying by an odd number maps no
// two indices to the same bits.
std::vector<NamedConstant> makeCollidingConstants(std::uint32_t count) {
    constexpr std::uint32_t kStep = inverse(kFibonacciMultiplier);
    std::vector<NamedConstant> constants;
    constants.reserve(count);
    for (std::uint32_t i = 1; constants.size() < count; ++i) {
        const std::uint32_t bits = i * kStep;
        // The index moves on but the size does not, so the loop still delivers count entries and
        // the key names have gaps.
        if (isNanOrInfinity(bits)) continue;
        constants.push_back({std::bit_cast<float>(bits), keyName(i)});
    }
    return constants;
}

std::vector<NamedConstant> makeRandomConstants(std::uint32_t count, std::uint64_t seed) {
    Random rng(seed ^ 0x7AB1E5EEDull);
    std::vector<NamedConstant> constants;
    constants.reserve(count);
    for (std::uint32_t i = 1; constants.size() < count; ++i) {
        // Uses the upper half of the 64-bit draw as a raw bit pattern, so values of every
        // magnitude and sign turn up. Equal patterns are not filtered out; they would be kept
        // under different names.
        const auto bits = static_cast<std::uint32_t>(rng.next() >> 32);
        if (isNanOrInfinity(bits)) continue;
        constants.push_back({std::bit_cast<float>(bits), keyName(i)});
    }
    return constants;
}

std::string exactValueText(float value) {
    // Nine significant digits tell every float apart, and they lie much nearer the float than
    // the midpoint to its neighbour, so the loader's rounding brings back the same bits. The
    // shortest text that reads back (constantsFileText) may lie close to a midpoint.
    char text[32];
    // The longest result has 15 characters, as in "-1.23456789e-38", well within the buffer. 0.1f
    // comes out as "0.100000001".
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Same layout as constantsFileText, for tables whose keys must come back bit for bit.
std::string exactConstantsFileText(const std::vector<NamedConstant>& constants) {
    std::string text = "Generated constants for the benchmarks\r\n";
    for (const NamedConstant& constant : constants)
        text.append(exactValueText(constant.value))
            .append(",")
            .append(constant.name)
            .append("\r\n");
    return text;
}

// Size is a lower bound that includes the file header. Whole tasks are added until it is reached,
// so the result is usually larger, and the return value is the true length. A size of 8 or less
// gives the header alone.
std::uint64_t generateRealistic(std::uint64_t size, std::uint64_t seed,
                                const std::vector<NamedConstant>& constants, const ByteSink& out) {
    Writer writer(seed, constants, out);
    while (writer.written() < size) {
        writer.block(kTask, 0);
        writer.flush();
    }
    writer.flush(true);
    return writer.written();
}

// Here size counts only the bytes after the header, unlike in the generators built on Writer, so
// the script is exactly 8 + size bytes long.
std::uint64_t generateRepeatedByte(std::uint64_t size, std::uint8_t value, const ByteSink& out) {
    out(std::string(kFileHeaderSize, '\0'));
    const std::string chunk(kChunkSize, static_cast<char>(value));
    for (std::uint64_t left = size; left > 0;) {
        const std::size_t step =
            left < chunk.size() ? static_cast<std::size_t>(left) : chunk.size();
        out(std::string_view(chunk).substr(0, step));
        left -= step;
    }
    return kFileHeaderSize + size;
}

std::uint64_t generateNoise(std::uint64_t size, std::uint64_t seed, const ByteSink& out) {
    Random rng(seed);
    out(std::string(kFileHeaderSize, '\0'));
    std::string chunk;
    for (std::uint64_t left = size; left > 0;) {
        const std::size_t step = left < kChunkSize ? static_cast<std::size_t>(left) : kChunkSize;
        chunk.resize(step);
        for (std::size_t i = 0; i < step; ++i) {
            // One draw fills eight bytes, lowest first. With step 11, the draw at i = 8 fills only
            // bytes 8 to 10 and the rest is dropped. Since kChunkSize is a multiple of 8, this
            // happens only in the last chunk, so a shorter script is a prefix of a longer one with
            // the same seed.
            if (i % 8 == 0) {
                const std::uint64_t bits = rng.next();
                for (std::size_t j = 0; j < 8 && i + j < step; ++j)
                    chunk[i + j] = static_cast<char>(bits >> (8 * j));
            }
        }
        out(chunk);
        left -= step;
    }
    return kFileHeaderSize + size;
}

// Writes depth openings, one statement, and depth block ends. It loops instead of using block(),
// so the nesting can go far beyond the limit in statement() without using up the stack here. An
// else may open without an if before it.
std::uint64_t generateDeepNesting(std::uint32_t depth, std::uint64_t seed,
                                  const std::vector<NamedConstant>& constants,
                                  const ByteSink& out) {
    Writer writer(seed, constants, out);
    static constexpr std::array<std::uint8_t, 5> kOpenings = {kLoop, kTask, kIf, kAffect, kElse};
    for (std::uint32_t level = 0; level < depth; ++level) {
        writer.opening(kOpenings[writer.rng().below(kOpenings.size())]);
        writer.flush();
    }
    writer.oneLine(kOneLine[0]);
    for (std::uint32_t level = 0; level < depth; ++level) {
        writer.blockEnd();
        writer.flush();
    }
    writer.flush(true);
    return writer.written();
}

std::uint64_t generateLongTexts(std::uint64_t size, std::uint64_t seed,
                                const std::vector<NamedConstant>& constants, const ByteSink& out) {
    constexpr std::size_t kLongest = 254;  // L = 255 with the terminator
    Writer writer(seed, constants, out);
    while (writer.written() < size) {
        // Fetched anew in each round because the flush at the end of the loop may have replaced
        // the builder.
        ScriptBuilder& b = writer.b();
        switch (writer.rng().below(6)) {
            case 0:
                b.block(kPrint, 1).string(writer.fullText(kLongest));
                break;
            case 1:
                b.block(kSound, 2)
                    .string(writer.fullText(kLongest))
                    .string(writer.fullText(kLongest));
                break;
            case 2:
                b.block(kSet, 2)
                    .identifier(writer.fullText(kLongest))
                    .string(writer.fullText(kLongest));
                break;
            case 3:
                // The count is 3 because a get counts itself, its constant and its text; the tag
                // below counts the same way.
                b.block(kDo, 3).get(writer.constantValue(), writer.fullText(kLongest));
                break;
            case 4:
                b.block(kUse, 3).tag(writer.fullText(kLongest), writer.constantValue());
                break;
            default:
                // The one case with a body. No flush comes before the block end, so b and
                // writer.blockEnd() still write into the same builder.
                b.block(kTask, 1).string(writer.fullText(kLongest));
                b.block(kPlay, 2)
                    .string(writer.fullText(kLongest))
                    .identifier(writer.fullText(kLongest));
                writer.blockEnd();
                break;
        }
        writer.flush();
    }
    writer.flush(true);
    return writer.written();
}

std::uint64_t generateWideStatements(std::uint64_t size, std::uint64_t seed,
                                     const std::vector<NamedConstant>& constants,
                                     const ByteSink& out) {
    // The most that the one-byte member count can hold. Sub-members count towards it, so a
    // statement with vectors in it has fewer than 255 top-level values.
    constexpr int kMostMembers = 255;
    Writer writer(seed, constants, out);
    while (writer.written() < size) {
        if (writer.rng().percent(50))
            writer.variable(kCamera, kMostMembers, [&writer] { return writer.cameraKind(); });
        else
            writer.variable(kMove, kMostMembers, [&writer] { return writer.moveKind(); });
        writer.flush();
    }
    writer.flush(true);
    return writer.written();
}

}  // namespace korvel::bench
