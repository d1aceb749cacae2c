#include "decoder/statement_handlers.h"
#include "decoder/values.h"

namespace korvel {

void DecodeOneLineStatement(DecodeContext& context, const OneLineStatementRow& row) {
    ScriptFile& file = context.file;
    file.skip(kRestOfBlockHeader);
    PendingLines pending(context.lines);
    TextBuffer& line = pending.newLine();
    line.append(context.Indent);
    line.append(row.opening);
    bool first = true;
    for (const char member : row.members) {
        if (!first) line.append(", ");
        first = false;
        if (member == 'P') {
            ReadParameter(file, context.constants, line);
            continue;
        }
        // A constant: always a float, whatever its type byte says.
        file.readByte();
        AppendConstantName(context.constants, ReadFloat(file), line);
    }
    line.append(row.closing);
    pending.commit();
}

}  // namespace korvel
