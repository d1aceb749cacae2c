#pragma once

#include <Qsci/qscilexercustom.h>

#include <vector>

class QsciScintilla;

namespace korvel::shell {

// Colours the decoded language in the editor: the comment lines the decoder starts with,
// strings, numbers in every form the decoder writes, statement words, the "$...$" expressions
// with their words, vectors, block braces (matched as the caret reaches them), and the report of
// unknown statement codes. It also gives every line its fold level, so that brace blocks fold.
//
// Colour is all it changes: every style uses the editor's own font, so text metrics stay as they
// are, and the text itself is only read, straight in the editor's buffer.
//
// Styling is what costs, in Scintilla itself, so only lines that are shown or asked for are
// styled. Scintilla keeps the styled lines as one run from the top and asks for everything
// between its end and the lines it is about to paint; when those lines are far below, this
// lexer styles the shown lines alone and notes the lines passed over as a gap, styled once they
// come into view. The only state carried from line to line is the brace depth, kept in the fold
// levels and, for the lines of a gap, in a few marks.
class ScriptLexer : public QsciLexerCustom {
    Q_OBJECT

  public:
    enum Style {
        // A "{" or "}" on a line of its own. Style 0, the one Scintilla gives text nobody has
        // styled yet, so that a brace in lines passed over still matches a brace shown
        // (Scintilla matches braces of one style only).
        Brace,
        Default,
        Comment,            // a line starting with "//"
        String,             // "..."
        Number,             // 12, -3, 1.250, 1.3E+0036, +Inf, -Inf, Nan
        Identifier,         // a bare word that is not a statement word
        Keyword,            // the statement word a line starts with
        Expression,         // "$...$" and what stands between the signs
        ExpressionKeyword,  // get, random and tag inside an expression
        Vector,             // < x y z >
        UnknownCode,        // " *** UNKNOWN COMMAND OR ERROR: ..." to the end of its line
        StyleCount
    };

    explicit ScriptLexer(QObject* parent = nullptr);

    // Makes this the editor's lexer, with the editor's present font and colours under every
    // style, and brace matching on. The text is styled afresh as it comes into view. While a
    // lexer is set, QsciScintilla::setFont does nothing: a new font reaches the styles when the
    // lexer is attached again, or through setFont on the lexer.
    void attach(QsciScintilla& editor);
    // Takes this lexer off its editor, which gets back its plain look: one style in its own
    // font, no brace matching, no fold levels.
    void detach();

    // While a text is still arriving in the editor piece by piece, the lines shown are styled
    // as ever but get no fold level yet: once any line has a level (or a line state), the
    // editor keeps one for every line it takes in after it, which makes appending a large text
    // about a fifth slower. When the text is in, the lines styled meanwhile are styled again as
    // they are painted, this time with their levels. Nothing reads the levels before then: the
    // window takes no input while a text arrives.
    class ArrivingText {
      public:
        explicit ArrivingText(ScriptLexer& lexer);
        ArrivingText(const ArrivingText&) = delete;
        ArrivingText& operator=(const ArrivingText&) = delete;
        ~ArrivingText();

      private:
        ScriptLexer& lexer_;
    };

    const char* language() const override;
    QString description(int style) const override;
    int braceStyle() const override;
    int defaultStyle() const override;
    void styleText(int start, int end) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A line start and the brace depth there.
    struct Mark {
        long position;
        int depth;
    };
    // Lines below Scintilla's styled end that were passed over on the way to lines shown far
    // below them. Nothing above them has changed since (a change would have moved the styled
    // end above them, and they would have been dropped), so the depths noted stay right: at
    // their first line, and at the marks, a few line starts inside.
    struct Gap {
        long first;
        long end;  // the line after the last
        int depth;
        std::vector<Mark> marks;  // by position
    };

    // Styles lines [first, end) and sets their fold levels, from depth at the start of first;
    // returns the depth after them.
    int styleLines(long first, long end, int depth);
    // The depth at the start of line, every line before it being below the styled end.
    int depthBefore(long line) const;
    // The depth at position to, a line start, from depth at position from, another; notes marks
    // in gap if given.
    int countBraces(long from, long to, int depth, Gap* gap) const;
    // The depth at the start of line, in gap or at its end.
    int depthInGap(const Gap& gap, long line) const;
    // The lines [first, end) of gap, whose depth at first is depth.
    Gap partOf(const Gap& gap, long first, long end, int depth) const;
    // Forgets the gaps from line on: Scintilla has moved its styled end to there.
    void forgetFrom(long line);
    // Before a paint: styles the parts of gaps that have come into view.
    void styleShownGaps();

    std::vector<Gap> gaps_;
    // Set while the editor is being given this lexer, which asks for the whole text at once;
    // the text is styled as it is shown instead.
    bool attaching_ = false;
    // While a text arrives (ArrivingText): styled lines get no fold levels, and whether any
    // line was styled so.
    bool levelsHeld_ = false;
    bool styledWithoutLevels_ = false;
};

}  // namespace korvel::shell
