#include "decoder/statement_handlers.h"
#include "decoder/values.h"

// The compiled format has no explicit nesting: a block runs from its opening statement to the
// next block end at the same depth. The handlers only track the depth in Indent, one TAB per
// open block, and do not check that openings and ends balance.

namespace korvel {
namespace {

// A block opening being decoded: its empty line and its header line, built in place. Nothing of
// it is added unless open() is reached, that is, unless every member has been read.
class BlockOpening {
public:
    // Reads the rest of the block header and starts the header line with text.
    BlockOpening(DecodeContext& context, std::string_view text)
        : context_(context), pending_(context.lines) {
        context.file.skip(kRestOfBlockHeader);
        pending_.newLine();  // the empty line before every block
        header_ = &pending_.newLine();
        header_->append(context.Indent);
        header_->append(text);
    }

    // The header line, for the members to be appended to.
    TextBuffer& header() { return *header_; }

    // Ends the header line with headerEnd, adds the opening brace and opens the block.
    void open(std::string_view headerEnd) {
        header_->append(headerEnd);
        TextBuffer& brace = pending_.newLine();
        brace.append(context_.Indent);
        brace.push_back('{');
        pending_.commit();
        context_.Indent.push_back('\t');
    }

private:
    DecodeContext& context_;
    PendingLines pending_;
    TextBuffer* header_;
};

}  // namespace

void TaskStatement(DecodeContext& context) {
    BlockOpening block(context, "task ( ");
    ReadParameter(context.file, context.constants, block.header());
    block.open(" )");
}

void AffectStatement(DecodeContext& context) {
    BlockOpening block(context, "affect ( ");
    TextBuffer& line = block.header();
    ReadParameter(context.file, context.constants, line);
    line.append(", ");
    context.file.readByte();  // the second member is always a float, whatever its type byte
    AppendConstantName(context.constants, ReadFloat(context.file), line);
    block.open(" )");
}

void IfStatement(DecodeContext& context) {
    // The whole comparison stands between one pair of "$" signs, so the operands are not
    // wrapped again.
    BlockOpening block(context, "if ( $");
    TextBuffer& line = block.header();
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
    if (!context.Indent.empty()) context.Indent.pop_back();
    PendingLines pending(context.lines);
    TextBuffer& brace = pending.newLine();
    brace.append(context.Indent);
    brace.push_back('}');
    pending.newLine();  // an empty line after every block
    pending.commit();
}

}  // namespace korvel
