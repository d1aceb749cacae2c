// Writes the seed corpora of the fuzz targets: korvel_fuzz_seeds DIR fills DIR/decode,
// DIR/constants and DIR/number_text. The committed corpora under fuzz/corpus are this
// program's output; scripts/fuzz.sh checks that they still are.
//
// The scripts are built with the fixture encoder, one statement kind or member kind per seed,
// so that the fuzzer starts from every handler and every value reader.

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/script_builder.h"

namespace {

using korvel::testing::ScriptBuilder;
namespace fs = std::filesystem;

// Binary mode keeps the CR LF pairs of the constants seeds as they are. Files that no seed names
// any more are left in place.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream failed, and flush first forces out buffered bytes,
    // so one test covers all three.
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

void writeScripts(const fs::path& dir) {
    using namespace korvel::testing;
    const auto seed = [&](const char* name, const ScriptBuilder& script) {
        writeFile(dir / (std::string(name) + ".ibi"), script.bytes());
    };
    seed("empty", ScriptBuilder());
    writeFile(dir / "short_header.ibi", std::string(5, '\0'));

    seed("wait_float", ScriptBuilder().block(23, 1).floatMember(2));
    seed("print_string", ScriptBuilder().block(29, 1).string("hello"));
    seed("run_identifier", ScriptBuilder().block(32, 1).identifier("intro"));
    // The count includes sub-members here, as in the return value of ReadParameterOfType: 4 for a
    // vector, 3 for a get, random or tag expression.
    seed("use_vector", ScriptBuilder().block(30, 4).vector(0, 90, 0));
    seed("print_get", ScriptBuilder().block(29, 3).get(1, "health"));
    seed("wait_random", ScriptBuilder().block(23, 3).random(0.5f, 2.5f));
    seed("kill_tag", ScriptBuilder().block(33, 3).tag("guard", 90));
    seed("sound_two_strings", ScriptBuilder().block(20, 2).string("step.wav").string("chan"));
    // -0.0004 rounds to zero thousandths but keeps its sign bit, so its three-decimal form is
    // "-0.000".
    seed("set_identifier_float",
         ScriptBuilder().block(26, 2).identifier("x").floatMember(-0.0004f));
    seed("declare", ScriptBuilder().block(43, 2).floatMember(3).identifier("count"));
    seed("flush_with_count", ScriptBuilder().block(31, 2).floatMember(1));
    seed("one_parameter_statements", ScriptBuilder()
                                         .block(42, 1)
                                         .string("a")
                                         .block(34, 1)
                                         .identifier("b")
                                         .block(44, 1)
                                         .floatMember(1)
                                         .block(46, 1)
                                         .string("go")
                                         .block(47, 1)
                                         .string("go")
                                         .block(48, 2)
                                         .string("anim")
                                         .floatMember(1)
                                         .block(22, 2)
                                         .identifier("me")
                                         .vector(1, 2, 3));
    // Texts at the edge of their size: a lone zero byte, a size of 0 though a character follows,
    // and a last byte of 0xFF rather than zero.
    seed("empty_texts", ScriptBuilder()
                            .block(29, 1)
                            .textMember(kString, 1, std::string(1, '\0'))
                            .block(29, 1)
                            .textMember(kString, 0, "x")
                            .block(29, 1)
                            .textMember(kIdentifier, 3, "ab\xFF"));
    seed("unexpected_type", ScriptBuilder().block(23, 1).memberHead(5));

    seed("task_wait_end",
         ScriptBuilder().block(41, 1).string("main").block(23, 1).floatMember(1).block(25));
    seed("nested_loops", ScriptBuilder()
                             .block(27, 1)
                             .floatMember(3)
                             .block(27, 1)
                             .identifier("forever")
                             .block(31)
                             .block(25)
                             .block(25));
    // 0.0625 is exactly 62.5 thousandths, a tie that the three-decimal form rounds away from zero
    // to "0.063".
    seed("affect_if_else", ScriptBuilder()
                               .block(19, 2)
                               .string("door")
                               .floatMember(2)
                               .block(38, 3)
                               .floatMember(1)
                               .op(kEqual)
                               .get(1, "state")
                               .block(23, 1)
                               .floatMember(0.0625f)
                               .block(25)
                               .block(39)
                               .block(33, 1)
                               .identifier("door")
                               .block(25)
                               .block(25));
    // The count stays 3, two sides and an operator, even where a side such as the tag has
    // sub-members. For type 19 ReadOperator takes its 12 bytes and renders nothing.
    seed("if_operators", ScriptBuilder()
                             .block(38, 3)
                             .identifier("a")
                             .op(kGreater)
                             .floatMember(1)
                             .block(25)
                             .block(38, 3)
                             .tag("t", 2)
                             .op(kLess)
                             .random(1, 2)
                             .block(25)
                             .block(38, 3)
                             .string("s")
                             .op(kNot)
                             .vector(1, 1, 1)
                             .block(25)
                             .block(38, 3)
                             .floatMember(0)
                             .op(19)
                             .floatMember(0)
                             .block(25));
    seed("block_end_at_depth_zero", ScriptBuilder().block(25).block(25));

    // The first count fits its members, 1 + 4 + 1 = 6. Then a float follows a count of 0, and 1 +
    // 1 + 3 + 1 = 6 members follow a count of 5.
    seed("camera", ScriptBuilder()
                       .block(35, 6)
                       .floatMember(90)
                       .vector(1, 2, 3)
                       .floatMember(0.5f)
                       .block(35, 0)
                       .floatMember(1)
                       .block(35, 5)
                       .floatMember(2)
                       .string("cam")
                       .get(1, "x")
                       .identifier("odd"));
    seed("move", ScriptBuilder()
                     .block(21, 5)
                     .vector(0, 0, 1)
                     .floatMember(3)
                     .block(21, 0)
                     .block(21, 4)
                     .random(1, 2)
                     .string("odd"));
    // Nine members are announced and two given, so the script ends before the count is reached.
    seed("camera_count_too_large", ScriptBuilder().block(35, 9).floatMember(1).floatMember(2));
    seed("move_count_too_large", ScriptBuilder().block(21, 200).floatMember(1));

    seed("unknown_codes", ScriptBuilder().block(24).byte(200).byte(5).block(31).byte(45));
    seed("filler_bytes",
         ScriptBuilder().filler(0xFF).block(23, 1).floatMember(1).block(29, 1).string("filled"));
    // A float member takes 12 bytes with its type byte; these 6 stop inside the size word, so
    // ReadFloat runs out of bytes. The explicit length keeps the zero bytes.
    seed("cut_in_member", ScriptBuilder().block(23, 1).raw(std::string("\x06\0\0\0\x04\0", 6)));
}

void writeConstants(const fs::path& dir) {
    const auto seed = [&](const char* name, const std::string& text) {
        writeFile(dir / (std::string(name) + ".ini"), text);
    };
    seed("typical",
         "; names of the floats\r\n0,ZERO\r\n1,ONE\r\n90,RIGHT\r\n-0.5,MINUS_HALF\r\n"
         "  .25,QUARTER\r\n1e3,THOUSAND\r\n");
    // Later lines stand nearer the head of the list, so 3 looks up BETA, while 4 still gives GAMMA
    // because an empty name is passed over. Only the first comma splits, so 6 is named "A,B".
    seed("shadowing_and_empty_names", "3,ALPHA\r\n3,BETA\r\n4,GAMMA\r\n4,\r\n5, SPACED\r\n6,A,B");
    // An LF alone is a character, so this makes three entries, the last with value 3 and a name
    // that runs on to the end.
    seed("line_ends", "1,CR\r2,CRLF\r\n3,LF\n4,LAST");
    // The literal is split because \x1A3 would be read as one hex escape, swallowing the 3 of the
    // next line. Loading stops at Ctrl-Z, so THREE gets no entry.
    seed("ctrl_z",
         "1,ONE\r\n2,TWO\r\n\x1A"
         "3,THREE\r\n");
    // The first six values are numbers; "." and "e5" both count as 0. The last five make no entry,
    // for a space after the number, a tab, a missing digit or a second point.
    seed("odd_values",
         ".,DOT\r\ne5,E5\r\n-0,NEGZERO\r\n+7.,SEVEN\r\n-.5e-1,X\r\n1E+2,HUNDRED\r\n"
         " 1 ,SPACE_AFTER\r\n\t1,TAB\r\n+,SIGN\r\n1e,NOEXP\r\n1.2.3,POINTS\r\n");
    // 1e39 is above the largest float, so the load throws there: ONE stays in the table and TWO
    // gets no entry.
    seed("overflow", "1,ONE\r\n1e39,BIG\r\n2,TWO\r\n");
    // 3.40282357e38 lies between the largest float and 2^128, just past the midpoint, so
    // checkValue takes either an overflow or the largest float. 1e-46 is below half the smallest
    // subnormal and rounds to zero.
    seed("limits",
         "3.4028235e38,MAX\r\n3.40282357e38,ROUNDS_UP\r\n1.4e-45,TINY\r\n"
         "1e-46,TOO_TINY\r\n0.1,TENTH\r\n123456789012345678901234567890,BIG\r\n");
    // A power of ten beyond the extended range, brought back by many digits: 10^4931 / 10^4933.
    seed("huge_power", "1" + std::string(4931, '0') + "e-4933,HUNDREDTH\r\n");
    // Eleven exponent digits exceed a 32-bit integer. correctlyRounded gives up past six, so the
    // fuzz target checks the syntax here but not how near the value is.
    seed("huge_exponent", "1e99999999999,HUGE\r\n1e-99999999999,ZERO\r\n");
}

void writeNumbers(const fs::path& dir) {
    const auto seed = [&](const char* name, std::initializer_list<float> values) {
        std::string bytes;
        for (float value : values) {
            const auto bits = std::bit_cast<std::uint32_t>(value);
            // Shifting gives the byte order the fuzz target reads, whatever the machine: 1.0f,
            // bits 0x3F800000, becomes 00 00 80 3F.
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<char>(bits >> shift));
        }
        writeFile(dir / (std::string(name) + ".bin"), bytes);
    };
    // Halves go away from zero, 2.5 to "3" and -2.5 to "-3"; 999.9995 carries through every digit
    // to "1000.000".
    seed("halves", {0.5f, 1.5f, 2.5f, -2.5f, -0.4f, 0.0625f, 0.0005f, 999.9995f});
    seed("zeros", {0.0f, -0.0f, 0.0004f, -0.0004f});
    seed("ordinary", {1.0f, 90.0f, 3.14159f, 1000000.0f, -123.456f, 16777216.0f});
    seed("large",
         {1e18f, 9.999999e17f, std::ldexp(1.0f, 119), std::nextafter(std::ldexp(1.0f, 120), 0.0f)});
    // 2^120 is the first magnitude in exponent form, " 1.3E+0036", with a space where a minus sign
    // would stand; the last value of the seed before it is the float just below.
    seed("exponent_form", {std::ldexp(1.0f, 120), -std::ldexp(1.0f, 120), 9.95e36f, FLT_MAX});
    seed("tiny", {FLT_MIN, std::nextafter(0.0f, 1.0f), -FLT_TRUE_MIN});
    // An infinity keeps its sign in the text, a NaN does not. 0x7F800001 differs from +infinity
    // only in its lowest bit.
    seed("specials", {INFINITY, -INFINITY, NAN, -NAN, std::bit_cast<float>(0x7F800001u)});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    const std::pair<const char*, void (*)(const fs::path&)> corpora[] = {
        {"decode", writeScripts}, {"constants", writeConstants}, {"number_text", writeNumbers}};
    for (const auto& [name, write] : corpora) {
        // The directory must exist first, because opening an ofstream does not create it.
        fs::create_directories(root / name);
        write(root / name);
    }
    return 0;
}
