// The parts of a block as the byte pane shows them apart: its header and each member, found by
// walking the bytes by type code, checked against what the fixture builder wrote.

#include "decoder/block_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/script_builder.h"

namespace korvel {
namespace {

using testing::ScriptBuilder;
using Kind = BlockPart::Kind;

// The bytes of the script's first block, from its code byte to the end.
std::string firstBlock(const ScriptBuilder& script) {
    return script.bytes().substr(script.blockOffsets().front());
}

struct Expected {
    Kind kind;
    std::uint64_t offset;
    std::uint64_t size;
    bool subMember;
};

void expectParts(const std::string& block, const std::vector<Expected>& expected) {
    const std::vector<BlockPart> parts = blockLayout(block);
    ASSERT_EQ(parts.size(), expected.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE("part " + std::to_string(i));
        EXPECT_EQ(parts[i].kind, expected[i].kind);
        EXPECT_EQ(parts[i].offset, expected[i].offset);
        EXPECT_EQ(parts[i].size, expected[i].size);
        EXPECT_EQ(parts[i].subMember, expected[i].subMember);
    }
}

TEST(BlockLayout, HeaderThenEachMemberBySizeOfItsType) {
    ScriptBuilder script;
    // A text of L bytes (its terminator included), texts with L 1 and 0 (one byte each), a
    // float, an operator.
    script.block(26).string("ab").identifier("").textMember(4, 0, "x").floatMember(2).op(17);
    expectParts(firstBlock(script), {{Kind::kHeader, 0, 9, false},
                                     {Kind::kText, 9, 11, false},
                                     {Kind::kText, 20, 9, false},
                                     {Kind::kText, 29, 9, false},
                                     {Kind::kFloat, 38, 12, false},
                                     {Kind::kOperator, 50, 12, false}});
}

TEST(BlockLayout, CompositesAreFollowedByTheirSubMembers) {
    ScriptBuilder script;
    script.block(35, 6).vector(0, 90, 0).get(3, "a").floatMember(1);
    expectParts(firstBlock(script), {{Kind::kHeader, 0, 9, false},
                                     {Kind::kComposite, 9, 12, false},
                                     {Kind::kFloat, 21, 12, true},
                                     {Kind::kFloat, 33, 12, true},
                                     {Kind::kFloat, 45, 12, true},
                                     {Kind::kComposite, 57, 12, false},
                                     {Kind::kFloat, 69, 12, true},
                                     {Kind::kText, 81, 10, true},
                                     {Kind::kFloat, 91, 12, false}});
}

TEST(BlockLayout, NeverReachesPastTheBytesItIsGiven) {
    // A member of a type code the format does not have takes the rest: its size is unknown.
    ScriptBuilder strange;
    strange.block(29).memberHead(5).floatMember(1);
    expectParts(firstBlock(strange),
                {{Kind::kHeader, 0, 9, false}, {Kind::kUnknown, 9, 24, false}});

    // A text whose length runs past the end keeps what is there.
    ScriptBuilder cut;
    cut.block(29).textMember(4, 200, "abc");
    expectParts(firstBlock(cut), {{Kind::kHeader, 0, 9, false}, {Kind::kText, 9, 11, false}});

    // Fewer bytes than a header, and none at all.
    expectParts(std::string("\x17\0\0", 3), {{Kind::kHeader, 0, 3, false}});
    expectParts(std::string(), {{Kind::kHeader, 0, 0, false}});
}

}  // namespace
}  // namespace korvel
