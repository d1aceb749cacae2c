#include "decoder/statements.h"

#include <array>

#include "decoder/statement_handlers.h"

namespace korvel {
namespace {

struct StatementRow {
    std::uint8_t code;
    StatementHandler handler;
};

// A row for a one-line statement, whose members and texts stand in kOneLineStatements.
template <std::uint8_t Code>
constexpr StatementRow oneLine() {
    return {Code, &OneLineStatement<Code>};
}

// Every statement code of the format with the handler that decodes its block. Every other code
// is unknown, among them 24, 28, 36, 37, 40 and 45 inside this range.
constexpr StatementRow kStatements[] = {
    {19, AffectStatement},
    oneLine<20>(),  // sound
    {21, MoveStatement},
    oneLine<22>(),  // rotate
    oneLine<23>(),  // wait
    {25, BlockEndStatement},
    oneLine<26>(),  // set
    {27, LoopStatement},
    oneLine<29>(),  // print
    oneLine<30>(),  // use
    oneLine<31>(),  // flush
    oneLine<32>(),  // run
    oneLine<33>(),  // kill
    oneLine<34>(),  // remove
    {35, CameraStatement},   {38, IfStatement}, {39, ElseStatement}, {41, TaskStatement},
    oneLine<42>(),  // do
    oneLine<43>(),  // declare
    oneLine<44>(),  // free
    oneLine<46>(),  // signal
    oneLine<47>(),  // waitsignal
    oneLine<48>(),  // play
};

constexpr std::array<StatementHandler, 256> buildDispatch() {
    std::array<StatementHandler, 256> table{};
    for (const StatementRow& row : kStatements) table[row.code] = row.handler;
    return table;
}

// Each code has one row, and every one-line statement has its row here.
constexpr bool rowsAreComplete() {
    std::array<int, 256> rows{};
    for (const StatementRow& row : kStatements)
        if (++rows[row.code] > 1) return false;
    for (const OneLineStatementRow& row : kOneLineStatements)
        if (rows[row.code] == 0) return false;
    return true;
}
static_assert(rowsAreComplete());

}  // namespace

constexpr std::array<StatementHandler, 256> kStatementHandlers = buildDispatch();

}  // namespace korvel
