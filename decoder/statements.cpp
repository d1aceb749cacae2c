#include "decoder/statements.h"

#include <array>

namespace korvel {
namespace {

struct StatementRow {
    std::uint8_t code;
    StatementHandler handler;
};

// Every statement code of the format with the handler that decodes its block.
constexpr StatementRow kStatements[] = {
    {0, nullptr},
};

constexpr std::array<StatementHandler, 256> buildDispatch() {
    std::array<StatementHandler, 256> table{};
    for (const StatementRow& row : kStatements) table[row.code] = row.handler;
    return table;
}

constexpr std::array<StatementHandler, 256> kDispatch = buildDispatch();

}  // namespace

StatementHandler statementHandler(std::uint8_t code) { return kDispatch[code]; }

}  // namespace korvel
