#include "decoder/statement_handlers.h"
#include "decoder/values.h"

// camera and move take a variable number of arguments. They are the only statements that use
// the member count of their block header, and the only ones besides the driver that test for
// the end of the file. The count includes sub-members (a vector counts 4, an expression 3), so
// it is kept as a signed number of members still to read, which a vector or an expression may
// take below zero when the count is short.

namespace korvel {
namespace {

// Reads the rest of the block header and returns its member count.
int readMemberCount(ScriptFile& file) {
    file.skip(3);  // the rest of the code word
    const int count = file.readByte();
    file.skip(4);  // the rest of the count word and the flag byte
    return count;
}

// Reads members while the count says there are more and the file has more, each after a ", ".
// The end of the file at a member boundary ends the list quietly; inside a member it is an
// error. A member whose type code is not a value gets its separator and nothing else: only its
// type byte is consumed, and its remaining bytes are taken as further members.
void readMembers(DecodeContext& context, int remaining, bool separatorDue, TextBuffer& text) {
    ScriptFile& file = context.file;
    while (remaining > 0 && !file.atEnd()) {
        // One room check for the member and its separator.
        ReservedLine line(text, 2 + kParameterRoom);
        if (separatorDue) line.append(", ");
        separatorDue = true;
        const int consumed = ReadParameterOfType(file.readByte(), file, context.constants, line);
        remaining -= consumed > 1 ? consumed : 1;
    }
}

}  // namespace

void CameraStatement(DecodeContext& context) {
    ScriptFile& file = context.file;
    const int count = readMemberCount(file);
    PendingLines pending(context.lines);
    TextBuffer& line = pending.newLine(context.depth);
    line.append("camera ( ");
    // The first member is read whatever the count says, and is always a float shown by its
    // constant name.
    AppendConstantName(context.constants, ReadFloatMember(file), line);
    readMembers(context, count - 1, true, line);
    line.append(" );");
    pending.commit();
}

void MoveStatement(DecodeContext& context) {
    const int count = readMemberCount(context.file);
    PendingLines pending(context.lines);
    TextBuffer& line = pending.newLine(context.depth);
    line.append("move ( ");
    readMembers(context, count, false, line);
    line.append(" );");
    pending.commit();
}

}  // namespace korvel
