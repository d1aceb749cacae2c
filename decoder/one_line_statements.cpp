#include <utility>

#include "decoder/statement_handlers.h"
#include "decoder/values.h"

namespace korvel {

namespace {

// Member Member of row Row, with the separator before it.
template <std::size_t Row, std::size_t Member>
void renderMember(DecodeContext& context, ReservedLine& line) {
    constexpr char kind = kOneLineStatements[Row].members[Member];
    static_assert(kind == 'P' || kind == 'C');
    if constexpr (Member > 0) line.append(", ");
    if constexpr (kind == 'P') {
        ReadParameter(context.file, context.constants, line);
    } else {
        // A constant: always a float, whatever its type byte says.
        AppendConstantName(context.constants, ReadFloatMember(context.file), line);
    }
}

template <std::size_t Row, std::size_t... Members>
void renderMembers(DecodeContext& context, ReservedLine& line, std::index_sequence<Members...>) {
    (renderMember<Row, Members>(context, line), ...);
}

// The most room the line of row Row asks for after its start and indent: the opening and
// closing texts, the separators and each member at its longest.
template <std::size_t Row>
constexpr std::size_t lineRoom() {
    constexpr const OneLineStatementRow& row = kOneLineStatements[Row];
    std::size_t room = row.opening.size() + row.closing.size();
    for (std::size_t i = 0; i < row.members.size(); ++i)
        room += (i > 0 ? 2 : 0) + (row.members[i] == 'P' ? kParameterRoom : kNameRoom);
    return room;
}

}  // namespace

template <std::size_t Row>
void DecodeOneLineStatement(DecodeContext& context) {
    constexpr const OneLineStatementRow& row = kOneLineStatements[Row];
    context.file.skip(kRestOfBlockHeader);
    PendingLines pending(context.lines);
    // One room check for the whole line; only a long constant name checks its own.
    ReservedLine line(pending.text(),
                      PendingLines::kLineStartRoom + context.depth + lineRoom<Row>());
    pending.startLine(line);
    line.appendTabs(context.depth);
    line.append(row.opening);
    renderMembers<Row>(context, line, std::make_index_sequence<row.members.size()>());
    line.append(row.closing);
    pending.commit();
}

// One per row of the table.
static_assert(std::size(kOneLineStatements) == 16);
template void DecodeOneLineStatement<0>(DecodeContext&);
template void DecodeOneLineStatement<1>(DecodeContext&);
template void DecodeOneLineStatement<2>(DecodeContext&);
template void DecodeOneLineStatement<3>(DecodeContext&);
template void DecodeOneLineStatement<4>(DecodeContext&);
template void DecodeOneLineStatement<5>(DecodeContext&);
template void DecodeOneLineStatement<6>(DecodeContext&);
template void DecodeOneLineStatement<7>(DecodeContext&);
template void DecodeOneLineStatement<8>(DecodeContext&);
template void DecodeOneLineStatement<9>(DecodeContext&);
template void DecodeOneLineStatement<10>(DecodeContext&);
template void DecodeOneLineStatement<11>(DecodeContext&);
template void DecodeOneLineStatement<12>(DecodeContext&);
template void DecodeOneLineStatement<13>(DecodeContext&);
template void DecodeOneLineStatement<14>(DecodeContext&);
template void DecodeOneLineStatement<15>(DecodeContext&);

}  // namespace korvel
