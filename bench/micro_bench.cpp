// Microbenchmarks of the decoder's inner loops: the two number forms, the constant lookup, the
// byte reader, and the statement dispatch with its handlers over scripts held in memory.

#include <benchmark/benchmark.h>

#include <bit>
#include <string>
#include <vector>

#include "bench/counting_sink.h"
#include "bench/script_generator.h"
#include "constants/constants_table.h"
#include "constants/number_text.h"
#include "decoder/decompile.h"
#include "decoder/output_lines.h"
#include "decoder/script_file.h"
#include "decoder/text_buffer.h"
#include "decoder/values.h"
#include "tests/support/script_builder.h"

namespace {

using namespace korvel;
using namespace korvel::bench;

constexpr std::uint64_t kSeed = 1;

// How many values the number forms and the lookups cycle through, each drawn at random. A short
// cycle (a few thousand) is learnt by the branch predictor, and then every branch on a digit
// count or a table probe is taken right: that flatters them by about two times against a decode,
// where the floats never repeat in order. A power of two, for the index mask.
constexpr std::size_t kValueCount = std::size_t{1} << 20;

// Floats as the generated scripts hold them, or spread over every magnitude a float can have.
std::vector<float> sampleFloats(bool everyMagnitude) {
    Random rng(kSeed);
    const std::vector<NamedConstant> constants = makeConstants(kSeed);
    std::vector<float> values(kValueCount);
    for (float& value : values) {
        if (!everyMagnitude) {
            value = scriptFloat(rng, constants);
            continue;
        }
        // Any sign and exponent, infinities and NaN included.
        value = std::bit_cast<float>(static_cast<std::uint32_t>(rng.next()));
    }
    return values;
}

// Reports the time per item (a float, a byte, a statement) as the counter per_item, in seconds.
// Every benchmark here has it, so that the CSV report has the same columns in every row.
void setItemsPerIteration(benchmark::State& state, std::uint64_t items) {
    state.counters["per_item"] = benchmark::Counter(
        static_cast<double>(items),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One float per iteration, over kValueCount floats in turn, written through a pointer into room
// of kNumberTextRoom bytes: the form the decoder uses, and the one the targets are for.
template <char* (*Write)(float, char*), bool EveryMagnitude>
void NumberForm(benchmark::State& state) {
    const std::vector<float> values = sampleFloats(EveryMagnitude);
    char room[kNumberTextRoom];
    std::size_t i = 0;
    for (auto _ : state) {
        char* end = Write(values[i++ & (values.size() - 1)], room);
        benchmark::DoNotOptimize(end);
        benchmark::ClobberMemory();
    }
    setItemsPerIteration(state, 1);
}
BENCHMARK(NumberForm<writeThreeDecimalText, false>)->Name("ThreeDecimalText");
BENCHMARK(NumberForm<writeWholeText, false>)->Name("WholeText");
BENCHMARK(NumberForm<writeThreeDecimalText, true>)->Name("ThreeDecimalText/EveryMagnitude");
BENCHMARK(NumberForm<writeWholeText, true>)->Name("WholeText/EveryMagnitude");

// The same forms appended to a std::string, for callers outside the decoder: the pointer form
// and the string's own bookkeeping.
template <void (*Format)(float, std::string&)>
void StringNumberForm(benchmark::State& state) {
    const std::vector<float> values = sampleFloats(false);
    std::string out;
    out.reserve(64);
    std::size_t i = 0;
    for (auto _ : state) {
        out.clear();
        Format(values[i++ & (values.size() - 1)], out);
        benchmark::DoNotOptimize(out.data());
    }
    setItemsPerIteration(state, 1);
}
BENCHMARK(StringNumberForm<appendThreeDecimalText>)->Name("ThreeDecimalText/StdString");
BENCHMARK(StringNumberForm<appendWholeText>)->Name("WholeText/StdString");

// A constant lookup in a table of a few hundred entries; about half of the floats are named.
// Looks up values (kValueCount of them) in turn, one lookup per iteration, and appends the
// name, or the whole form, as the decoder does: into its TextBuffer (the figure the target is
// for), or into a std::string through the table's own append.
template <typename Text = TextBuffer>
void lookupLoop(benchmark::State& state, const ConstantsTable& table,
                const std::vector<float>& values) {
    Text out;
    std::size_t i = 0;
    for (auto _ : state) {
        out.clear();
        AppendConstantName(table, values[i++ & (values.size() - 1)], out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setItemsPerIteration(state, 1);
}

void ConstantLookup(benchmark::State& state) {
    ConstantsTable table;
    for (const NamedConstant& constant : makeConstants(kSeed))
        table.AddConstant(constant.name, constant.value);
    lookupLoop(state, table, sampleFloats(false));
}
BENCHMARK(ConstantLookup);

// The lookup alone: every value is one of the table's 320, drawn at random, so no float falls
// through to the whole form (whose cost ConstantLookup carries for the unnamed half).
template <typename Text>
void ConstantLookupNamed(benchmark::State& state) {
    const std::vector<NamedConstant> constants = makeConstants(kSeed);
    ConstantsTable table;
    for (const NamedConstant& constant : constants)
        table.AddConstant(constant.name, constant.value);
    std::vector<float> values(kValueCount);
    Random rng(kSeed);
    for (float& value : values)
        value = constants[rng.below(static_cast<std::uint32_t>(constants.size()))].value;
    lookupLoop<Text>(state, table, values);
}
BENCHMARK(ConstantLookupNamed<TextBuffer>)->Name("ConstantLookup/Named");
BENCHMARK(ConstantLookupNamed<std::string>)->Name("ConstantLookup/Named/StdString");

// Lookups of every value of a table of 20,000 entries, in a seeded order: values chosen to
// collide under a fixed multiplicative hash, or random ones.
template <bool Colliding>
void ConstantLookupOfKeys(benchmark::State& state) {
    constexpr std::uint32_t kEntries = 20000;
    const std::vector<NamedConstant> constants =
        Colliding ? makeCollidingConstants(kEntries) : makeRandomConstants(kEntries, kSeed);
    ConstantsTable table;
    for (const NamedConstant& constant : constants)
        table.AddConstant(constant.name, constant.value);
    std::vector<float> values(kValueCount);
    Random rng(kSeed);
    for (float& value : values) value = constants[rng.below(kEntries)].value;
    lookupLoop(state, table, values);
}
BENCHMARK(ConstantLookupOfKeys<true>)->Name("ConstantLookup/Colliding");
BENCHMARK(ConstantLookupOfKeys<false>)->Name("ConstantLookup/Random");

// The floor of every decode: one readByte for each byte of a script.
void ReadEveryByte(benchmark::State& state) {
    const std::string bytes(1 << 20, '\x17');
    for (auto _ : state) {
        ScriptFile file = ScriptFile::fromMemory(bytes);
        unsigned sum = 0;
        while (!file.atEnd()) sum += file.readByte();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    setItemsPerIteration(state, bytes.size());
}
BENCHMARK(ReadEveryByte);

// Decodes script once per iteration; items is how many statements it holds (or bytes, where the
// script is made of unknown codes or is realistic).
void decodeLoop(benchmark::State& state, const std::string& script, std::uint64_t items) {
    ConstantsTable table;
    for (const NamedConstant& constant : makeConstants(kSeed))
        table.AddConstant(constant.name, constant.value);
    for (auto _ : state) {
        CountingSink sink;
        OutputLines lines(sink);
        ScriptFile file = ScriptFile::fromMemory(script);
        DecompileScript(file, "bench.ibi", lines, table);
        benchmark::DoNotOptimize(sink.bytes());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * script.size()));
    setItemsPerIteration(state, items);
}

// The shortest known statement: dispatch plus a fixed line, 9 bytes a statement.
void DispatchFlush(benchmark::State& state) {
    constexpr int kStatements = 100000;
    testing::ScriptBuilder builder;
    for (int i = 0; i < kStatements; ++i) builder.block(31);
    decodeLoop(state, builder.bytes(), kStatements);
}
BENCHMARK(DispatchFlush);

// One-parameter statements (wait with a float): dispatch, one member, one line.
void DispatchWait(benchmark::State& state) {
    constexpr int kStatements = 100000;
    testing::ScriptBuilder builder;
    for (int i = 0; i < kStatements; ++i)
        builder.block(23, 1).floatMember(static_cast<float>(i % 1000) / 8.0f);
    decodeLoop(state, builder.bytes(), kStatements);
}
BENCHMARK(DispatchWait);

// Bytes that are no statement code: each one is a lookup and a report on the last line.
void DispatchUnknown(benchmark::State& state) {
    constexpr int kBytes = 1 << 20;
    testing::ScriptBuilder builder;
    builder.raw(std::string(kBytes, '\xC8'));
    decodeLoop(state, builder.bytes(), kBytes);
}
BENCHMARK(DispatchUnknown);

// A realistic script of 8 MiB; per_item is per input byte.
void DecodeRealistic(benchmark::State& state) {
    std::string script;
    generateRealistic(8 << 20, kSeed, makeConstants(kSeed),
                      [&script](std::string_view bytes) { script.append(bytes); });
    decodeLoop(state, script, script.size());
}
BENCHMARK(DecodeRealistic);

}  // namespace

BENCHMARK_MAIN();
