#include "decoder/statement_handlers.h"
#include "decoder/values.h"

// The compiled format has no explicit nesting: a block runs from its opening statement to the
// next block end at the same depth. The handlers only track the depth in Indent, one TAB per
// open block, and do not check that openings and ends balance.

namespace korvel {
namespace {

// Starts the header line of a block opening in context.line, after the block header.
std::string& startHeader(DecodeContext& context, std::string_view text) {
    context.file.skip(kRestOfBlockHeader);
    context.line.assign(context.Indent);
    context.line.append(text);
    return context.line;
}

// Adds the lines of a block opening whose header line is complete in context.line, and opens
// the block. Called only after every member has been read.
void openBlock(DecodeContext& context, std::string_view headerEnd) {
    std::string& line = context.line;
    line.append(headerEnd);
    context.lines.add("");
    context.lines.add(line);
    line.assign(context.Indent);
    line.push_back('{');
    context.lines.add(line);
    context.Indent.push_back('\t');
}

}  // namespace

void TaskStatement(DecodeContext& context) {
    ReadParameter(context.file, context.constants, startHeader(context, "task ( "));
    openBlock(context, " )");
}

void AffectStatement(DecodeContext& context) {
    std::string& line = startHeader(context, "affect ( ");
    ReadParameter(context.file, context.constants, line);
    line.append(", ");
    context.file.readByte();  // the second member is always a float, whatever its type byte
    context.constants.appendConstantName(ReadFloat(context.file), line);
    openBlock(context, " )");
}

void IfStatement(DecodeContext& context) {
    // The whole comparison stands between one pair of "$" signs, so the operands are not
    // wrapped again.
    std::string& line = startHeader(context, "if ( $");
    ReadOperand(context.file, context.constants, line);
    line.push_back(' ');
    ReadOperator(context.file, line);
    line.push_back(' ');
    ReadOperand(context.file, context.constants, line);
    openBlock(context, "$ )");
}

void ElseStatement(DecodeContext& context) {
    startHeader(context, "else (  )");
    openBlock(context, "");
}

void LoopStatement(DecodeContext& context) {
    ReadParameter(context.file, context.constants, startHeader(context, "loop ( "));
    openBlock(context, " )");
}

void BlockEndStatement(DecodeContext& context) {
    context.file.skip(kRestOfBlockHeader);
    // A block end at depth zero stays at depth zero and writes its brace at column zero.
    if (!context.Indent.empty()) context.Indent.pop_back();
    context.line.assign(context.Indent);
    context.line.push_back('}');
    context.lines.add(context.line);
    context.lines.add("");
}

}  // namespace korvel
