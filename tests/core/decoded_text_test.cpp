// Decoded text that must never change: the seed corpus of the decode fuzz target and a seeded
// set of random scripts, each pinned by a 64-bit FNV-1a hash of the whole text that the first
// complete decoder wrote for it (the command-line decoder, with no constants, decoding
// "s.ibi"). Any change to the rendering of any statement, value or number form, to the reports
// of unknown codes or to where a cut-short script stops shows up here as a different hash.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "tests/support/decode_text.h"

namespace korvel {
namespace {

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// A script of size bytes after an 8-byte header of zeros, from xorshift64: a quarter of the
// bytes uniform, the rest drawn from statement codes, member types and small sizes so that
// statements, values and nesting occur often.
std::string randomScript(std::uint64_t seed, int size) {
    static constexpr unsigned char kAlphabet[] = {0,  0,  0,  0,  1,  2,  4,  4,  6,  6,  6,  7,
                                                  14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 26,
                                                  27, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                                                  41, 42, 43, 44, 46, 47, 48, 49, 24, 255};
    std::string bytes(8, '\0');
    std::uint64_t x = seed;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        bytes.push_back(static_cast<char>(x % 4 == 0 ? (x >> 8) & 0xFF
                                                     : kAlphabet[(x >> 8) % std::size(kAlphabet)]));
    }
    return bytes;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct CorpusHash {
    const char* file;
    std::uint64_t hash;
};

constexpr CorpusHash kCorpusHashes[] = {
    {"affect_if_else.ibi", 0x02adcec625dbbd81ull},
    {"block_end_at_depth_zero.ibi", 0xfc89c8e1856b400bull},
    {"camera.ibi", 0x7168ea7f7d300c67ull},
    {"camera_count_too_large.ibi", 0x2a5ee4872923669eull},
    {"cut_in_member.ibi", 0x6b94e8e2b27626e1ull},
    {"declare.ibi", 0x9199f67b07f1da92ull},
    {"empty.ibi", 0x6b94e8e2b27626e1ull},
    {"empty_texts.ibi", 0x6f5702fe85594776ull},
    {"filler_bytes.ibi", 0x44df531512c56838ull},
    {"flush_with_count.ibi", 0xa33c4cf1ddd61aaeull},
    {"if_operators.ibi", 0x8a67249399cd311eull},
    {"kill_tag.ibi", 0xfda7cb6e8b5bd67dull},
    {"move.ibi", 0x410501536bda1685ull},
    {"move_count_too_large.ibi", 0x92bf792afcf88a28ull},
    {"nested_loops.ibi", 0x7d1c97c81c95c3ebull},
    {"one_parameter_statements.ibi", 0x9a6e82ffcd631ad3ull},
    {"print_get.ibi", 0x31a453766153d675ull},
    {"print_string.ibi", 0x9faf84f481be0d77ull},
    {"run_identifier.ibi", 0x999a45a5eaae7fc3ull},
    {"set_identifier_float.ibi", 0x979f31c16c0bea37ull},
    {"short_header.ibi", 0x6b94e8e2b27626e1ull},
    {"sound_two_strings.ibi", 0x1cb826e2b6e7c961ull},
    {"task_wait_end.ibi", 0x0c9e6fbf3cf4b489ull},
    {"unexpected_type.ibi", 0x1cb0c69e21a9e951ull},
    {"unknown_codes.ibi", 0xde47ef3a65f72d1cull},
    {"use_vector.ibi", 0x5973324c1ff19f14ull},
    {"wait_float.ibi", 0x649a9cb8a5782adbull},
    {"wait_random.ibi", 0x055a0342cde058dfull},
};

constexpr std::uint64_t kRandomHashes[] = {
    0x298c1c46dc9c8f69ull, 0xa18cc7e38a6846f8ull, 0xcb717dcf156d527aull, 0xf500d9b1cfee6a1full,
    0x7a85ebc7e076ea6dull, 0xa7d78987503b4d1dull, 0x04f213a0492bdd73ull, 0x9bb7e647da38423full,
    0x44d5d1d00bf2a0adull, 0x99739fac88feae40ull, 0x36cc8da6fde66631ull, 0x3ce3f73c3bfd4e1cull,
    0x352daca0c9b7e0ebull, 0x83bceb6e984ca2a7ull, 0xee6494b1c39bef4eull, 0x924ffee8fe5e7758ull,
    0x89e54087a94f3b1full, 0xdfd30c5e73cb0b4bull, 0x7c1e81f468fbcc32ull, 0xfa678822d3cb1b50ull,
    0x679ff7ca7e3f51d4ull, 0x741966e161b99c62ull, 0x8c9d41b5be5c9475ull, 0xf17aa68e6163504cull,
    0x1d64eb570d635b66ull, 0xfe5693e658c36bbbull, 0xac51021e04735c40ull, 0x367919ffa42f5830ull,
    0xf9f0069d71e4eabbull, 0x9bd5a87a57d91c86ull, 0x38e12bc2fb42045bull, 0x6c048c22322b8ed6ull,
    0x2e0411b480a7de09ull, 0x0eaf75142e7f89d1ull, 0x96653ae638c018a3ull, 0x15629e8bd6087ae0ull,
    0xb50b6d7822cdaa9bull, 0x24f34c823c35805cull, 0x2abcda96411de9edull, 0x460e7c8853333443ull,
    0xa2dbb19c2f16d7c0ull, 0x3acff819c87cda33ull, 0x64a4981e22ea19e4ull, 0x3d42f2712d445ca7ull,
    0x1ead7163104cb613ull, 0xcb8de6d8ed37788full, 0x33315baab0c48ca2ull, 0x4995fa8caefa0bbcull,
    0x68a15ee41efbe41aull, 0xec480a4d656ec24cull, 0xdf3214d092b63965ull, 0x6ac4b5abd2e4184full,
    0xbb98371cf2fbcb82ull, 0xc86b6bb94df8a9c8ull, 0x0acd763b80a51c3full, 0xc19600c1cafc350cull,
    0x8ed3b386b0948499ull, 0x811b54e9d3fcd1e1ull, 0x310ce9225fede9ceull, 0x22b475c76dadea28ull,
    0x87372d8221811889ull, 0x9a54ddc6a59efe4bull, 0x95fee1101eacf91bull, 0x46fc36aee6a1e516ull,
};

TEST(DecodedText, FuzzCorpusIsAsItWas) {
    const std::filesystem::path corpus =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz" /
        "corpus" / "decode";
    for (const CorpusHash& entry : kCorpusHashes) {
        const std::string bytes = readFile(corpus / entry.file);
        ASSERT_FALSE(bytes.empty()) << entry.file;
        EXPECT_EQ(fnv1a(testing::decodeBytes(bytes).text), entry.hash) << entry.file;
    }
}

TEST(DecodedText, SeededRandomScriptsAreAsTheyWere) {
    for (int i = 0; i < static_cast<int>(std::size(kRandomHashes)); ++i) {
        const int seed = i + 1;
        const std::string bytes =
            randomScript(static_cast<std::uint64_t>(seed) * 0x9E3779B97F4A7C15ull, 200 + seed * 97);
        EXPECT_EQ(fnv1a(testing::decodeBytes(bytes).text), kRandomHashes[i]) << "seed " << seed;
    }
}

}  // namespace
}  // namespace korvel
