#include "decoder/statement_handlers.h"
#include "decoder/values.h"

namespace korvel {

void DecodeOneLineStatement(DecodeContext& context, const OneLineStatementRow& row) {
    ScriptFile& file = context.file;
    file.skip(kRestOfBlockHeader);
    std::string& line = context.line;
    line.assign(context.Indent);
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
        context.constants.appendConstantName(ReadFloat(file), line);
    }
    line.append(row.closing);
    context.lines.add(line);
}

}  // namespace korvel
