#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "decoder/decode_context.h"

namespace korvel {

// The statement handlers. Each is entered just after the statement code byte, reads the rest of
// its block and adds its line or lines to context.lines, each line prefixed with context.Indent.
// Lines are added only once every member has been read, so a block cut short by the end of the
// file adds nothing and leaves Indent as it was.

// What a handler finds of its block header: 3 bytes of the code word, the count word and the
// flag byte. Only camera and move look at the count.
inline constexpr std::size_t kRestOfBlockHeader = 8;

// One-line statements: a fixed list of members read in order, rendered as the opening text, the
// renderings separated by ", ", and the closing text. The block's member count is not used.
struct OneLineStatementRow {
    std::uint8_t code;
    // One letter per member, in file order: 'P' a parameter (any value kind, chosen by its type
    // code), 'C' a float shown by its constant name (its type code is not looked at).
    std::string_view members;
    std::string_view opening;
    std::string_view closing;
};

inline constexpr OneLineStatementRow kOneLineStatements[] = {
    {23, "P", "wait ( ", " );"},
    {42, "P", "do ( ", " );"},
    {32, "P", "run ( ", " );"},
    {33, "P", "kill ( ", " );"},
    {34, "P", "remove ( ", " );"},
    {29, "P", "print ( ", " );"},
    {44, "P", "free ( ", " );"},
    {30, "P", "use ( ", " );"},
    {46, "P", "signal ( ", " );"},
    {47, "P", "waitsignal ( ", " );"},
    {20, "PP", "sound ( ", " );"},
    {22, "PP", "rotate ( ", " );"},
    {48, "PP", "play ( ", " );"},
    {26, "PP", "set ( ", " );"},
    {43, "CP", "declare ( ", " );"},
    // flush has no members; its text has three spaces between the parentheses.
    {31, "", "flush (   );", ""},
};

// Decodes the block of the one-line statement of row Row of kOneLineStatements. Made for each
// row, so that its texts and members are known when it is compiled: the literals are copied
// without a library call and the members follow each other without a loop.
template <std::size_t Row>
void DecodeOneLineStatement(DecodeContext& context);

// constexpr rather than consteval: clang 14 rejects a consteval call on a template parameter.
// The constexpr variable below still forces the search to run at compile time.
constexpr std::size_t oneLineRowIndex(std::uint8_t code) {
    for (std::size_t i = 0; i < std::size(kOneLineStatements); ++i)
        if (kOneLineStatements[i].code == code) return i;
    throw "not a one-line statement code";  // reaching this in a constant expression fails to
                                            // compile
}

// The handler of the one-line statement with the given code; the row is found at compile time.
template <std::uint8_t Code>
void OneLineStatement(DecodeContext& context) {
    DecodeOneLineStatement<oneLineRowIndex(Code)>(context);
}

// Block openings: an empty line, the header line and "{", then one TAB more of Indent.
void TaskStatement(DecodeContext& context);
void AffectStatement(DecodeContext& context);
void IfStatement(DecodeContext& context);
void ElseStatement(DecodeContext& context);
void LoopStatement(DecodeContext& context);
// Block end: one TAB less of Indent (none at depth zero), then "}" and an empty line.
void BlockEndStatement(DecodeContext& context);

// The two statements with a variable number of members, counted by the block header.
void CameraStatement(DecodeContext& context);
void MoveStatement(DecodeContext& context);

}  // namespace korvel
