#include "decoder/statement_handlers.h"
#include "decoder/values.h"

// The compiled format has no explicit nesting: a block runs from its opening statement to the
// next block end at the same depth. The handlers only track the depth, one TAB of indent per
// open block, and do not check that openings and ends balance.
//
// Each handler reserves the room of all its lines at once, their starts and indents included,
// and then writes them without checking again.

namespace korvel {
namespace {

// The longest header text: an if, "if ( $" operand " " operator " " operand "$ )", with both
// operands at their longest. task, affect, else and loop are shorter.
constexpr std::size_t kHeaderRoom = 12 + 2 * kParameterRoom;

// A block opening being decoded: its empty line and its header line, built in place. Nothing of
// it is added unless open() is reached, that is, unless every member has been read.
class BlockOpening {
public:
    // Reads the rest of the block header and starts the header line with text.
    BlockOpening(DecodeContext& context, std::string_view text)
        : context_(context),
          pending_(context.lines),
          // The empty line, the header and the brace, two of them indented.
          line_(pending_.text(),
                3 * PendingLines::kLineStartRoom + 2 * context.depth + kHeaderRoom + 1) {
        context.file.skip(kRestOfBlockHeader);
        pending_.startLine(line_);  // the empty line before every block
        pending_.startLine(line_);
        line_.appendTabs(context.depth);
        line_.append(text);
    }

    // The header line, for the members to be appended to.
    ReservedLine& header() { return line_; }

    // Ends the header line with headerEnd, adds the opening brace and opens the block.
    void open(std::string_view headerEnd) {
        line_.append(headerEnd);
        pending_.startLine(line_);
        line_.appendTabs(context_.depth);
        line_.push_back('{');
        pending_.commit();
        ++context_.depth;
    }

private:
    DecodeContext& context_;
    PendingLines pending_;
    ReservedLine line_;
};

}  // namespace

void TaskStatement(DecodeContext& context) {
    BlockOpening block(context, "task ( ");
    ReadParameter(context.file, context.constants, block.header());
    block.open(" )");
}

void AffectStatement(DecodeContext& context) {
    BlockOpening block(context, "affect ( ");
    ReservedLine& line = block.header();
    ReadParameter(context.file, context.constants, line);
    line.append(", ");
    // The second member is always a float, whatever its type byte.
    AppendConstantName(context.constants, ReadFloatMember(context.file), line);
    block.open(" )");
}

void IfStatement(DecodeContext& context) {
    // The whole comparison stands between one pair of "$" signs, so the operands are not
    // wrapped again.
    BlockOpening block(context, "if ( $");
    ReservedLine& line = block.header();
    ReadOperand(context.file, context.constants, line);
    line.push_back(' ');
    ReadOperator(context.file, line);
    line.push_back(' ');
    ReadOperand(context.file, context.constants, line);
    block.open("$ )");
}

void ElseStatement(DecodeContext& context) {
    BlockOpening(context, "else (  )").open("");
}

void LoopStatement(DecodeContext& context) {
    BlockOpening block(context, "loop ( ");
    ReadParameter(context.file, context.constants, block.header());
    block.open(" )");
}

void BlockEndStatement(DecodeContext& context) {
    context.file.skip(kRestOfBlockHeader);
    // A block end at depth zero stays at depth zero and writes its brace at column zero.
    if (context.depth > 0) --context.depth;
    PendingLines pending(context.lines);
    // "}" at the new depth, and the empty line after every block.
    ReservedLine line(pending.text(), 2 * PendingLines::kLineStartRoom + context.depth + 1);
    pending.startLine(line);
    line.appendTabs(context.depth);
    line.push_back('}');
    pending.startLine(line);
    pending.commit();
}

}  // namespace korvel
