#include "shell/script_lexer.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QEvent>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "decoder/decompile.h"

namespace korvel::shell {
namespace {

using Sci = QsciScintillaBase;

// The deepest nesting a fold level can tell. A line deeper than this keeps its true depth in its
// line state as well, which only such lines ever get.
constexpr int kDeepestLevel = Sci::SC_FOLDLEVELNUMBERMASK - Sci::SC_FOLDLEVELBASE;

// Styles go to the editor in pieces of about this many bytes, each ending with a line.
constexpr std::size_t kStylesPerCall = 64 * 1024;

// Shown lines at most this far below the styled end are reached by styling every line on the
// way, as Scintilla asks; farther below, the lines on the way become a gap.
constexpr long kLinesStyledOnTheWay = 2000;

// A gap notes the depth at a line start about this many bytes apart, so that the depth at a part
// of it coming into view is found by counting the braces from the mark before.
constexpr long kMarkSpan = 64 * 1024;

// The words the decoder starts a statement line with: the openings of kOneLineStatements in
// decoder/statement_handlers.h, and those of the block and camera handlers.
constexpr std::array<std::string_view, 23> kStatementWords = {
    "affect", "camera", "declare", "do",   "else",  "flush",  "free",       "if",
    "kill",   "loop",   "move",    "play", "print", "remove", "rotate",     "run",
    "set",    "signal", "sound",   "task", "use",   "wait",   "waitsignal",
};

// The expressions the value renderers write between "$" signs, each word right before its "(".
constexpr std::array<std::string_view, 3> kExpressionWords = {"get", "random", "tag"};

constexpr std::uint8_t styleByte(ScriptLexer::Style s) { return static_cast<std::uint8_t>(s); }

bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Identifiers and constant names are whatever bytes the script holds; every byte above 127
// counts as a letter, as in the single-byte text it is.
bool isWordChar(unsigned char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

template <std::size_t N>
bool isOneOf(std::string_view word, const std::array<std::string_view, N>& words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

std::size_t firstNonBlank(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && isBlank(static_cast<unsigned char>(line[i]))) ++i;
    return i;
}

// Where the report of unknown codes starts in a line, or the line's end. The report goes onto
// the end of a finished line whatever that line holds, so it is looked for before anything
// else: a stray quote before it cannot hide it.
std::size_t reportStart(std::string_view line, std::size_t from) {
    const std::size_t found = line.find(kUnknownCodeMarker, from);
    return found == std::string_view::npos ? line.size() : found;
}

// +1 or -1 for a line holding a block's brace, which the decoder writes on a line of its own
// (the report of unknown codes may follow it); 0 for any other line, so that a brace in an
// identifier or a constant name never opens or closes a block.
int blockBrace(std::string_view line) {
    const std::size_t i = firstNonBlank(line);
    if (i >= line.size() || (line[i] != '{' && line[i] != '}')) return 0;
    const std::size_t end = reportStart(line, i + 1);
    for (std::size_t j = i + 1; j < end; ++j)
        if (!isBlank(static_cast<unsigned char>(line[j]))) return 0;
    return line[i] == '{' ? 1 : -1;
}

// The depth after a line; a block end at depth zero stays at zero, as in the decoder.
int depthAfter(std::string_view line, int depth) { return std::max(0, depth + blockBrace(line)); }

// Whether only blanks follow position i of text, up to its line's end or the report of unknown
// codes: the rule of blockBrace, for a brace found anywhere in a text.
bool onlyBlanksAfter(std::string_view text, std::size_t i) {
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') return true;
        if (!isBlank(static_cast<unsigned char>(c))) return false;
        if (text.substr(i).starts_with(kUnknownCodeMarker)) return true;
    }
    return true;
}

// The depth after text, from depth at its start, by the rule of blockBrace for every line. Only
// the braces are looked at, so that the depth far down a long text costs little more than
// reading it. Calls braceLine(offset, depth) with the start of every line holding a block brace
// and the depth there. text starts at a line start and ends at a line's end.
template <class BraceLineFunction>
int depthAfterText(std::string_view text, int depth, BraceLineFunction&& braceLine) {
    if (text.empty()) return depth;  // its data may be null, which memchr must not see
    const char* const data = text.data();
    const std::size_t size = text.size();
    auto next = [&](std::size_t from, char brace) {
        const void* found = std::memchr(data + from, brace, size - from);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : size;
    };
    std::size_t open = next(0, '{');
    std::size_t close = next(0, '}');
    while (true) {
        const std::size_t at = std::min(open, close);
        if (at >= size) break;
        std::size_t start = at;
        while (start > 0 && isBlank(static_cast<unsigned char>(data[start - 1]))) --start;
        const bool first = start == 0 || data[start - 1] == '\n' || data[start - 1] == '\r';
        if (first && onlyBlanksAfter(text, at + 1)) {
            braceLine(start, depth);
            depth = std::max(0, depth + (data[at] == '{' ? 1 : -1));
        }
        if (at == open) {
            open = next(at + 1, '{');
        } else {
            close = next(at + 1, '}');
        }
    }
    return depth;
}

// Calls line(content, size) for every line of text in turn: content without its line break,
// size with it. Lines end where Scintilla ends them: at CR LF, at LF, and at a CR alone.
template <class LineFunction>
void forEachLine(std::string_view text, LineFunction&& line) {
    if (text.empty()) return;
    const char* const data = text.data();
    const std::size_t size = text.size();
    auto nextLf = [&](std::size_t from) {
        const void* found = std::memchr(data + from, '\n', size - from);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : size;
    };
    std::size_t lf = nextLf(0);
    for (std::size_t pos = 0; pos < size;) {
        // Searched for again only once passed, so that a text of lone CRs is still read once.
        if (lf < pos) lf = nextLf(pos);
        const void* cr = std::memchr(data + pos, '\r', lf - pos);
        std::size_t contentEnd = lf;
        std::size_t next = lf < size ? lf + 1 : size;
        if (cr != nullptr) {
            contentEnd = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
            next = contentEnd + 1 == lf ? lf + 1 : contentEnd + 1;
        }
        line(text.substr(pos, contentEnd - pos), next - pos);
        pos = next;
    }
}

// The lexing of one line, without its line break: gives every position of it a style.
class LineLexer {
  public:
    LineLexer(std::string_view line, std::uint8_t* styles) : s_(line), styles_(styles) {}

    void run() {
        std::size_t i = firstNonBlank(s_);
        fill(0, i, ScriptLexer::Default);
        if (s_.substr(i, 2) == "//") {
            fill(i, s_.size(), ScriptLexer::Comment);
            return;
        }
        // From the line's start: the report begins with a blank, and often a line of its own.
        end_ = reportStart(s_, 0);
        fill(end_, s_.size(), ScriptLexer::UnknownCode);
        if (blockBrace(s_) != 0) {
            styles_[i] = styleByte(ScriptLexer::Brace);
            fill(i + 1, end_, ScriptLexer::Default);
            return;
        }
        if (i < end_ && isWordChar(at(i))) {
            const std::size_t word = wordEnd(i);
            if (isOneOf(s_.substr(i, word - i), kStatementWords)) {
                fill(i, word, ScriptLexer::Keyword);
                i = word;
            }
        }
        rest(i);
    }

  private:
    unsigned char at(std::size_t i) const { return static_cast<unsigned char>(s_[i]); }

    void fill(std::size_t from, std::size_t to, ScriptLexer::Style s) {
        if (from < to) std::memset(styles_ + from, styleByte(s), to - from);
    }

    std::size_t wordEnd(std::size_t i) const {
        while (i < end_ && isWordChar(at(i))) ++i;
        return i;
    }

    std::size_t digitsEnd(std::size_t i) const {
        while (i < end_ && isDigit(at(i))) ++i;
        return i;
    }

    // The end of a number starting at i, or 0 when none does: a whole or decimal number with an
    // optional "-", perhaps with an exponent ("1.3E+0036"), or "+Inf", "-Inf" and "Nan". A
    // number that runs on into letters is part of a word instead.
    std::size_t numberEnd(std::size_t i) const {
        const std::string_view rest = s_.substr(i, end_ - i);
        std::size_t j = i;
        if (rest.starts_with("+Inf") || rest.starts_with("-Inf")) {
            j += 4;
        } else if (rest.starts_with("Nan")) {
            j += 3;
        } else {
            if (j < end_ && s_[j] == '-') ++j;
            if (j >= end_ || !isDigit(at(j))) return 0;
            j = digitsEnd(j);
            if (j + 1 < end_ && s_[j] == '.' && isDigit(at(j + 1))) j = digitsEnd(j + 1);
            if (j + 2 < end_ && s_[j] == 'E' && (s_[j + 1] == '+' || s_[j + 1] == '-') &&
                isDigit(at(j + 2)))
                j = digitsEnd(j + 2);
        }
        if (j < end_ && isWordChar(at(j))) return 0;
        return j;
    }

    std::size_t spacesEnd(std::size_t i) const {
        while (i < end_ && s_[i] == ' ') ++i;
        return i;
    }

    // The end of a vector "< x y z >" starting at i, or 0 when the "<" is not one (it is the
    // comparison of an if then). A component in the exponent form brings a space of its own.
    std::size_t vectorEnd(std::size_t i) const {
        std::size_t j = i + 1;
        for (int component = 0; component < 3; ++component) {
            const std::size_t number = spacesEnd(j);
            if (number == j) return 0;
            j = numberEnd(number);
            if (j == 0) return 0;
        }
        const std::size_t close = spacesEnd(j);
        if (close == j || close >= end_ || s_[close] != '>') return 0;
        return close + 1;
    }

    // Everything after the statement word.
    void rest(std::size_t i) {
        bool inExpression = false;
        while (i < end_) {
            const unsigned char c = at(i);
            std::size_t next = 0;
            if (c == '"') {
                // Strings are copied as they are, so a quote ends one and nothing escapes it;
                // one left open ends with the line.
                const std::size_t close = s_.find('"', i + 1);
                next = close < end_ ? close + 1 : end_;
                fill(i, next, ScriptLexer::String);
            } else if (c == '$') {
                next = i + 1;
                fill(i, next, ScriptLexer::Expression);
                inExpression = !inExpression;
            } else if (c == '<' && (next = vectorEnd(i)) != 0) {
                fill(i, next, ScriptLexer::Vector);
            } else if ((isDigit(c) || c == '-' || c == '+' || c == 'N') &&
                       (next = numberEnd(i)) != 0) {
                fill(i, next, ScriptLexer::Number);
            } else if (isWordChar(c)) {
                next = wordEnd(i);
                ScriptLexer::Style s = ScriptLexer::Identifier;
                if (inExpression) {
                    const bool call = next < end_ && s_[next] == '(' &&
                                      isOneOf(s_.substr(i, next - i), kExpressionWords);
                    s = call ? ScriptLexer::ExpressionKeyword : ScriptLexer::Expression;
                }
                fill(i, next, s);
            } else {
                next = i + 1;
                fill(i, next, inExpression ? ScriptLexer::Expression : ScriptLexer::Default);
            }
            i = next;
        }
    }

    const std::string_view s_;
    std::uint8_t* const styles_;
    std::size_t end_ = 0;  // where the report of unknown codes starts, or the line's end
};

// The Scintilla messages on lines and their text.
long lineCount(const QsciScintilla& editor) { return editor.SendScintilla(Sci::SCI_GETLINECOUNT); }

long lineStart(const QsciScintilla& editor, long line) {
    if (line >= lineCount(editor)) return editor.SendScintilla(Sci::SCI_GETLENGTH);
    return editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
}

long lineOf(const QsciScintilla& editor, long position) {
    return editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
}

// The text between two positions, read in place: only this range is made one block without the
// editor's gap. Valid until the text changes.
std::string_view textBetween(const QsciScintilla& editor, long from, long to) {
    if (to <= from) return {};
    const auto* text =
        reinterpret_cast<const char*>(static_cast<std::intptr_t>(editor.SendScintilla(
            Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from)));
    return {text, static_cast<std::size_t>(to - from)};
}

// The text of lines [first, end), line breaks included.
std::string_view linesText(const QsciScintilla& editor, long first, long end) {
    return textBetween(editor, lineStart(editor, first), lineStart(editor, end));
}

// Gives a line whose depth goes from before to after its fold level: a line that opens a block
// heads a fold, and the lines inside, down to the closing brace, are one level deeper.
void setLevel(QsciScintilla& editor, long line, int before, int after) {
    int level = Sci::SC_FOLDLEVELBASE + std::min(before, kDeepestLevel);
    if (after > before) level |= Sci::SC_FOLDLEVELHEADERFLAG;
    editor.SendScintilla(Sci::SCI_SETFOLDLEVEL, static_cast<unsigned long>(line), level);
    if (before >= kDeepestLevel)
        editor.SendScintilla(Sci::SCI_SETLINESTATE, static_cast<unsigned long>(line), before);
}

// The lines in view: [first, end), the line partly shown at the bottom included.
struct View {
    long first;
    long end;
};

View viewOf(const QsciScintilla& editor) {
    const long top = editor.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    const long shown = editor.SendScintilla(Sci::SCI_LINESONSCREEN);
    auto docLine = [&](long visible) {
        return editor.SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE,
                                    static_cast<unsigned long>(visible));
    };
    return {docLine(top), std::min(lineCount(editor), docLine(top + shown) + 1)};
}

struct StyleLook {
    const char* description;
    QColor color;  // invalid: the editor's own text colour
    QColor paper;  // invalid: the editor's own paper
};

// Colours dark enough to read on the editor's white paper, and apart from each other.
const StyleLook& lookOf(int s) {
    static const StyleLook looks[ScriptLexer::StyleCount] = {
        {"Brace", QColor(0x40, 0x40, 0x40), {}},
        {"Default", {}, {}},
        {"Comment", QColor(0x00, 0x80, 0x00), {}},
        {"String", QColor(0xa3, 0x15, 0x15), {}},
        {"Number", QColor(0xb0, 0x50, 0x00), {}},
        {"Identifier", QColor(0x20, 0x4a, 0x87), {}},
        {"Statement word", QColor(0x00, 0x00, 0xd0), {}},
        {"Expression", QColor(0x6f, 0x42, 0xc1), {}},
        {"Expression word", QColor(0xc0, 0x10, 0x80), {}},
        {"Vector", QColor(0x00, 0x86, 0x8b), {}},
        {"Unknown code", QColor(0xc0, 0x00, 0x00), QColor(0xff, 0xf0, 0xb0)},
    };
    return looks[s];
}

const QColor kMatchedBracePaper(0xb8, 0xe4, 0xff);
const QColor kUnmatchedBraceColor(0xc0, 0x00, 0x00);
const QColor kUnmatchedBracePaper(0xff, 0xc8, 0xc8);

}  // namespace

ScriptLexer::ScriptLexer(QObject* parent) : QsciLexerCustom(parent) {}

const char* ScriptLexer::language() const { return "Korvel script"; }

QString ScriptLexer::description(int style) const {
    // An empty description tells the editor that a style number is not used.
    if (style < 0 || style >= StyleCount) return {};
    return QString::fromLatin1(lookOf(style).description);
}

int ScriptLexer::braceStyle() const { return Brace; }

int ScriptLexer::defaultStyle() const { return Default; }

void ScriptLexer::attach(QsciScintilla& editor) {
    // Set before the editor takes the lexer, which then applies them all in one go.
    const QFont font = editor.font();
    setDefaultFont(font);
    setDefaultColor(editor.color());
    setDefaultPaper(editor.paper());
    for (int s = 0; s < StyleCount; ++s) {
        const StyleLook& look = lookOf(s);
        setFont(font, s);
        setColor(look.color.isValid() ? look.color : editor.color(), s);
        setPaper(look.paper.isValid() ? look.paper : editor.paper(), s);
    }
    gaps_.clear();
    attaching_ = true;
    editor.setLexer(this);
    attaching_ = false;
    // Styles and fold levels left from earlier go; styling starts again from the top, one
    // screen at a time.
    editor.SendScintilla(Sci::SCI_CLEARDOCUMENTSTYLE);
    editor.SendScintilla(Sci::SCI_STARTSTYLING, 0UL);
    editor.viewport()->installEventFilter(this);
    editor.setBraceMatching(QsciScintilla::SloppyBraceMatch);
    editor.setMatchedBraceForegroundColor(editor.color());
    editor.setMatchedBraceBackgroundColor(kMatchedBracePaper);
    editor.setUnmatchedBraceForegroundColor(kUnmatchedBraceColor);
    editor.setUnmatchedBraceBackgroundColor(kUnmatchedBracePaper);
}

ScriptLexer::ArrivingText::ArrivingText(ScriptLexer& lexer) : lexer_(lexer) {
    lexer_.levelsHeld_ = true;
}

ScriptLexer::ArrivingText::~ArrivingText() {
    lexer_.levelsHeld_ = false;
    QsciScintilla* const editor = lexer_.editor();
    if (!lexer_.styledWithoutLevels_ || editor == nullptr) return;
    lexer_.styledWithoutLevels_ = false;
    // Everything counts as unstyled again, so the lines shown are styled afresh, levels and
    // all, when they are next painted (which the text just taken in has asked for already).
    lexer_.gaps_.clear();
    editor->SendScintilla(Sci::SCI_STARTSTYLING, 0UL);
    editor->viewport()->update();
}

void ScriptLexer::detach() {
    QsciScintilla* const editor = this->editor();
    if (editor == nullptr) return;
    editor->viewport()->removeEventFilter(this);
    editor->setBraceMatching(QsciScintilla::NoBraceMatch);
    editor->setLexer(nullptr);
    // Without a lexer the editor falls back to the application's font: give it its own back, in
    // every style.
    editor->setFont(editor->font());
    editor->SendScintilla(Sci::SCI_STYLECLEARALL);
    editor->SendScintilla(Sci::SCI_CLEARDOCUMENTSTYLE);
    gaps_.clear();
}

bool ScriptLexer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && editor() != nullptr && watched == editor()->viewport())
        styleShownGaps();
    return QsciLexerCustom::eventFilter(watched, event);
}

void ScriptLexer::styleText(int start, int end) {
    QsciScintilla* const editor = this->editor();
    if (editor == nullptr || attaching_) return;
    const long length = editor->SendScintilla(Sci::SCI_GETLENGTH);
    const long requested = std::min<long>(end, length);
    if (requested <= start) return;
    const long first = lineOf(*editor, start);
    // Through the line holding the last position asked for, and the empty last line when the
    // text's end is asked for.
    const long last = requested == length ? lineCount(*editor) - 1 : lineOf(*editor, requested - 1);
    forgetFrom(first);

    // Scintilla asks for everything from its styled end down to the lines it is about to show.
    // When those are far below, only they are styled, and the lines on the way become a gap.
    // The whole text asked for at once is styled whole: whoever colourises it all wants every
    // line's fold level (to fold all blocks, say).
    const View view = viewOf(*editor);
    const bool whole = start == 0 && requested == length;
    if (!whole && view.first > first + kLinesStyledOnTheWay && last <= view.end) {
        Gap gap{first, view.first, depthBefore(first), {}};
        const int depth = countBraces(lineStart(*editor, gap.first), lineStart(*editor, gap.end),
                                      gap.depth, &gap);
        gaps_.push_back(std::move(gap));
        styleLines(view.first, last + 1, depth);
        return;
    }
    styleLines(first, last + 1, depthBefore(first));
}

int ScriptLexer::styleLines(long first, long end, int depth) {
    QsciScintilla& editor = *this->editor();
    const std::string_view text = linesText(editor, first, end);
    editor.SendScintilla(Sci::SCI_STARTSTYLING,
                         static_cast<unsigned long>(lineStart(editor, first)));
    std::string styles;
    styles.reserve(std::min(text.size(), kStylesPerCall));
    auto flush = [&] {
        if (styles.empty()) return;
        editor.SendScintilla(Sci::SCI_SETSTYLINGEX, static_cast<uintptr_t>(styles.size()),
                             styles.data());
        styles.clear();
    };
    long line = first;
    forEachLine(text, [&](std::string_view content, std::size_t size) {
        const std::size_t at = styles.size();
        styles.resize(at + size, static_cast<char>(Default));
        LineLexer(content, reinterpret_cast<std::uint8_t*>(styles.data() + at)).run();
        const int before = depth;
        depth = depthAfter(content, depth);
        if (!levelsHeld_) setLevel(editor, line, before, depth);
        ++line;
        if (styles.size() >= kStylesPerCall) flush();
    });
    flush();
    if (levelsHeld_) {
        styledWithoutLevels_ = true;
        return depth;
    }
    // The empty last line after the text's last line break has no text to style, but a level.
    for (const long lines = std::min(end, lineCount(editor)); line < lines; ++line)
        setLevel(editor, line, depth, depth);
    return depth;
}

int ScriptLexer::depthBefore(long line) const {
    if (line <= 0) return 0;
    for (const Gap& gap : gaps_)
        if (gap.first < line && line <= gap.end) return depthInGap(gap, line);
    // A styled line: its fold level holds the depth at its start.
    const QsciScintilla& editor = *this->editor();
    const auto previous = static_cast<unsigned long>(line - 1);
    int depth = static_cast<int>(editor.SendScintilla(Sci::SCI_GETFOLDLEVEL, previous) &
                                 Sci::SC_FOLDLEVELNUMBERMASK) -
                Sci::SC_FOLDLEVELBASE;
    if (depth >= kDeepestLevel)
        depth = static_cast<int>(editor.SendScintilla(Sci::SCI_GETLINESTATE, previous));
    return countBraces(lineStart(editor, line - 1), lineStart(editor, line), std::max(depth, 0),
                       nullptr);
}

int ScriptLexer::countBraces(long from, long to, int depth, Gap* gap) const {
    long lastMark = from;
    return depthAfterText(textBetween(*editor(), from, to), depth,
                          [&](std::size_t offset, int depthThere) {
                              const long position = from + static_cast<long>(offset);
                              if (gap == nullptr || position - lastMark < kMarkSpan) return;
                              gap->marks.push_back({position, depthThere});
                              lastMark = position;
                          });
}

int ScriptLexer::depthInGap(const Gap& gap, long line) const {
    const QsciScintilla& editor = *this->editor();
    const long position = lineStart(editor, line);
    long from = lineStart(editor, gap.first);
    int depth = gap.depth;
    // The last mark at or before the line.
    const auto after =
        std::upper_bound(gap.marks.begin(), gap.marks.end(), position,
                         [](long at, const Mark& mark) { return at < mark.position; });
    if (after != gap.marks.begin()) {
        from = std::prev(after)->position;
        depth = std::prev(after)->depth;
    }
    return countBraces(from, position, depth, nullptr);
}

ScriptLexer::Gap ScriptLexer::partOf(const Gap& gap, long first, long end, int depth) const {
    const QsciScintilla& editor = *this->editor();
    const long from = lineStart(editor, first);
    const long to = lineStart(editor, end);
    Gap part{first, end, depth, {}};
    for (const Mark& mark : gap.marks)
        if (mark.position >= from && mark.position < to) part.marks.push_back(mark);
    return part;
}

void ScriptLexer::forgetFrom(long line) {
    std::vector<Gap> kept;
    for (const Gap& gap : gaps_) {
        if (gap.first >= line) continue;
        kept.push_back(gap.end > line ? partOf(gap, gap.first, line, gap.depth) : gap);
    }
    gaps_ = std::move(kept);
}

void ScriptLexer::styleShownGaps() {
    QsciScintilla& editor = *this->editor();
    forgetFrom(lineOf(editor, editor.SendScintilla(Sci::SCI_GETENDSTYLED)));
    if (gaps_.empty()) return;
    const View view = viewOf(editor);
    std::vector<Gap> kept;
    for (const Gap& gap : gaps_) {
        const long from = std::max(gap.first, view.first);
        const long to = std::min(gap.end, view.end);
        if (from >= to) {
            kept.push_back(gap);
            continue;
        }
        // Scintilla's styled end stays where it was: the lines below it are all styled still,
        // or in the gaps kept.
        const long styledEnd = editor.SendScintilla(Sci::SCI_GETENDSTYLED);
        const int after = styleLines(from, to, depthInGap(gap, from));
        editor.SendScintilla(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(styledEnd));
        if (gap.first < from) kept.push_back(partOf(gap, gap.first, from, gap.depth));
        if (to < gap.end) kept.push_back(partOf(gap, to, gap.end, after));
    }
    gaps_ = std::move(kept);
}

}  // namespace korvel::shell
