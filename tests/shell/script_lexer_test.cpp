// Syntax colouring of the editor, seen through the main window: the style of every position of
// decoded and loaded lines, fold levels and folding of brace blocks, brace matching, the lines
// shown far down a long text, switching colouring off and on, and the text left as it was.

#include "shell/script_lexer.h"

#include <QAction>
#include <QFileDialog>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <utility>

#include "decoder/statements.h"
#include "modal_script.h"
#include "shell/source_memo.h"
#include "shell/tform1.h"
#include "shell/window_font.h"
#include "test_files.h"
#include "tests/support/script_builder.h"

using namespace korvel::shell;
using namespace korvel::shell::testing;
using korvel::testing::ScriptBuilder;
using Sci = QsciScintillaBase;

namespace {

ScriptBuilder script() { return ScriptBuilder(); }

long send(const TForm1& form, unsigned int message, unsigned long wParam = 0, long lParam = 0) {
    return form.sourcememo->SendScintilla(message, wParam, lParam);
}

// One letter a style: the expected styles of a line read under its text.
char letterOf(long style) {
    switch (style) {
        case ScriptLexer::Brace:
            return 'b';
        case ScriptLexer::Default:
            return '.';
        case ScriptLexer::Comment:
            return 'c';
        case ScriptLexer::String:
            return 's';
        case ScriptLexer::Number:
            return 'n';
        case ScriptLexer::Identifier:
            return 'i';
        case ScriptLexer::Keyword:
            return 'k';
        case ScriptLexer::Expression:
            return 'e';
        case ScriptLexer::ExpressionKeyword:
            return 'x';
        case ScriptLexer::Vector:
            return 'v';
        case ScriptLexer::UnknownCode:
            return 'u';
        default:
            return '?';
    }
}

long lineCount(const TForm1& form) { return send(form, Sci::SCI_GETLINECOUNT); }

QByteArray lineText(const TForm1& form, long line) {
    const long start = send(form, Sci::SCI_POSITIONFROMLINE, line);
    const long end = send(form, Sci::SCI_GETLINEENDPOSITION, line);
    return QByteArray::fromStdString(textOf(form).substr(start, end - start));
}

// The style letters of a line, its line break left out.
QByteArray stylesOf(const TForm1& form, long line) {
    const long start = send(form, Sci::SCI_POSITIONFROMLINE, line);
    const long end = send(form, Sci::SCI_GETLINEENDPOSITION, line);
    QByteArray letters;
    for (long position = start; position < end; ++position)
        letters.append(letterOf(send(form, Sci::SCI_GETSTYLEAT, position)));
    return letters;
}

// A line's fold level as its depth, with "+" where it heads a fold.
QByteArray levelOf(const TForm1& form, long line) {
    const long level = send(form, Sci::SCI_GETFOLDLEVEL, line);
    QByteArray text =
        QByteArray::number((level & Sci::SC_FOLDLEVELNUMBERMASK) - Sci::SC_FOLDLEVELBASE);
    if (level & Sci::SC_FOLDLEVELHEADERFLAG) text.append('+');
    return text;
}

QByteArray levelsOf(const TForm1& form) {
    QByteArrayList levels;
    for (long line = 0; line < lineCount(form); ++line) levels << levelOf(form, line);
    return levels.join(' ');
}

// Lets the editor paint what is in view, which is when it styles, and once more for what the
// first paint brought about (the highlight of the braces at the caret).
void paint(TForm1& form) {
    for (int i = 0; i < 2; ++i) {
        form.sourcememo->viewport()->repaint();
        QCoreApplication::processEvents();
    }
}

// A start-up with a constants file of two names in folder.
Startup withConstants(const TempDir& folder) {
    Startup startup;
    startup.constantsPath = folder.write("constants.ini", "3,THREE\r\n7,DOOR\r\n");
    return startup;
}

// A window shown with a file opened through File > Open.
struct OpenedFile {
    TempDir folder;
    TForm1 form{withConstants(folder)};

    OpenedFile(const std::string& name, const std::string& bytes) {
        writeFile(folder.file(name), bytes);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        ModalScript answer;
        answer.then<QFileDialog>(
            [&](QFileDialog* dialog) { choosePath(dialog, folder.file(name)); });
        form.Open2->trigger();
        QVERIFY2(answer.done(), qPrintable(answer.failure()));
        paint(form);
    }
};

// Checks the styles of lines that must stand in the editor in this order: expected holds each
// line's text followed by its style letters.
void checkLines(const TForm1& form, const QByteArrayList& expected) {
    long line = 0;
    for (qsizetype i = 0; i + 1 < expected.size(); i += 2) {
        while (line < lineCount(form) && lineText(form, line) != expected[i]) ++line;
        QVERIFY2(line < lineCount(form), "not in the editor: " + expected[i]);
        QCOMPARE(stylesOf(form, line), expected[i + 1]);
        ++line;
    }
}

// The styles and fold levels of lines [first, end), every line by default, for comparing two
// ways of reaching them.
QByteArrayList everyLine(const TForm1& form, long first = 0, long end = -1) {
    QByteArrayList lines;
    if (end < 0) end = lineCount(form);
    for (long line = first; line < end; ++line)
        lines << QByteArray::number(line) + " " + levelOf(form, line) + " " + stylesOf(form, line);
    return lines;
}

// A long text of nested blocks with the things a brace count could trip over: braces in strings
// and identifiers, braces followed by the report of unknown codes, a block end below depth zero.
// Blocks left open make it ever deeper, so that a depth once miscounted stays wrong below.
std::string longText(int blocks) {
    std::string text = "}\r\n";
    for (int block = 0; block < blocks; ++block) {
        const std::string indent(block % 7, '\t');
        text += indent + "task ( \"t{\" )\r\n" + indent + "{\r\n";
        text += indent + "\tprint ( \"}\" );\r\n" + indent + "\trun ( a{b );\r\n";
        if (block % 3 == 0) text += indent + "{ *** UNKNOWN COMMAND OR ERROR: 24\r\n";
        if (block % 10 == 0) text += indent + "} *** UNKNOWN COMMAND OR ERROR: 24\r\n";
        text += indent + "\twait ( 1.000 );\r\n" + indent + "}\r\n\r\n";
    }
    return text;
}

}  // namespace

class ScriptLexerTest : public QObject {
    Q_OBJECT

  private slots:
    // Every kind of line the decoder writes, as the real decode gives it. Each line's styles
    // stand under its text.
    void decodedLines_data() {
        QTest::addColumn<std::string>("script");
        QTest::addColumn<QByteArrayList>("lines");
        // clang-format off
        QTest::newRow("wait with a float")
            << script().block(23).floatMember(2).bytes()
            << QByteArrayList{"wait ( 2.000 );",
                              "kkkk...nnnnn..."};
        QTest::newRow("do with a string")
            << script().block(42).string("x y").bytes()
            << QByteArrayList{"do ( \"x y\" );",
                              "kk...sssss..."};
        QTest::newRow("run with an identifier")
            << script().block(32).identifier("go_1").bytes()
            << QByteArrayList{"run ( go_1 );",
                              "kkk...iiii..."};
        QTest::newRow("kill with a vector")
            << script().block(33).vector(1, -2.5f, 30).bytes()
            << QByteArrayList{"kill ( < 1.000 -2.500 30.000 > );",
                              "kkkk...vvvvvvvvvvvvvvvvvvvvvvv..."};
        QTest::newRow("remove with a tag")
            << script().block(34).tag("t", 7).bytes()
            << QByteArrayList{"remove ( $tag( \"t\", DOOR)$ );",
                              "kkkkkk...exxxeessseeeeeeee..."};
        QTest::newRow("print with a get")
            << script().block(29).get(3, "g").bytes()
            << QByteArrayList{"print ( $get( THREE, \"g\" )$ );",
                              "kkkkk...exxxeeeeeeeeessseee..."};
        QTest::newRow("free with a random")
            << script().block(44).random(1, -2).bytes()
            << QByteArrayList{"free ( $random( 1, -2 )$ );",
                              "kkkk...exxxxxxeeneenneee..."};
        QTest::newRow("sound with a negative zero and a string")
            << script().block(20).floatMember(-0.0f).string("b").bytes()
            << QByteArrayList{"sound ( -0.000, \"b\" );",
                              "kkkkk...nnnnnn..sss..."};
        QTest::newRow("declare with a named constant and a decimal")
            << script().block(43).floatMember(7).floatMember(0.0625f).bytes()
            << QByteArrayList{"declare ( DOOR, 0.063 );",
                              "kkkkkkk...iiii..nnnnn..."};
        QTest::newRow("declare with a constant that has no name")
            << script().block(43).floatMember(-12).string("d").bytes()
            << QByteArrayList{"declare ( -12, \"d\" );",
                              "kkkkkkk...nnn..sss..."};
        QTest::newRow("numbers in the exponent form and the special ones")
            << script().block(26).floatMember(3.4e38f).floatBits(0xff7fffff)
                   .block(22).floatBits(0x7f800000).floatBits(0x7fc00000)
                   .block(23).floatBits(0xff800000).bytes()
            << QByteArrayList{"set (  3.4E+0038, -3.4E+0038 );",
                              "kkk....nnnnnnnnn..nnnnnnnnnn...",
                              "rotate ( +Inf, Nan );",
                              "kkkkkk...nnnn..nnn...",
                              "wait ( -Inf );",
                              "kkkk...nnnn..."};
        QTest::newRow("flush")
            << script().block(31).bytes()
            << QByteArrayList{"flush (   );",
                              "kkkkk......."};
        QTest::newRow("play, camera and move")
            << script().block(48).string("s").random(0.5f, 2.5f)
                   .block(35, 3).floatMember(3).vector(0, 1, 2)
                   .block(21, 4).identifier("me").get(7, "h").bytes()
            << QByteArrayList{"play ( \"s\", $random( 1, 3 )$ );",
                              "kkkk...sss..exxxxxxeeneeneee...",
                              "camera ( THREE, < 0.000 1.000 2.000 > );",
                              "kkkkkk...iiiii..vvvvvvvvvvvvvvvvvvvvv...",
                              "move ( me, $get( DOOR, \"h\" )$ );",
                              "kkkk...ii..exxxeeeeeeeessseee..."};
        QTest::newRow("task with a statement inside")
            << script().block(41).string("t").block(30).identifier("key").block(25).bytes()
            << QByteArrayList{"task ( \"t\" )",
                              "kkkk...sss..",
                              "{",
                              "b",
                              "\tuse ( key );",
                              ".kkk...iii...",
                              "}",
                              "b"};
        QTest::newRow("affect, loop and else")
            << script().block(19).identifier("door").floatMember(3)
                   .block(27).floatMember(2).block(39).bytes()
            << QByteArrayList{"affect ( door, THREE )",
                              "kkkkkk...iiii..iiiii..",
                              "\tloop ( 2.000 )",
                              ".kkkk...nnnnn..",
                              "\t\telse (  )",
                              "..kkkk....."};
        QTest::newRow("if comparing two numbers")
            << script().block(38).floatMember(1).op(17).floatMember(-2).bytes()
            << QByteArrayList{"if ( $1.000 = -2.000$ )",
                              "kk...ennnnneeennnnnne.."};
        QTest::newRow("if comparing expressions")
            << script().block(38).get(3, "hp").op(15).random(0, 9).bytes()
            << QByteArrayList{"if ( $get( THREE, \"hp\" ) > random( 0, 9 )$ )",
                              "kk...exxxeeeeeeeeesssseeeeexxxxxxeeneeneee.."};
        QTest::newRow("if with less than and with not a vector")
            << script().block(38).identifier("a").op(16).tag("b", 1)
                   .block(38).string("c").op(18).vector(1, 1, 1).bytes()
            << QByteArrayList{"if ( $a < tag( \"b\", 1)$ )",
                              "kk...eeeeexxxeessseenee..",
                              "\tif ( $\"c\" ! < 1.000 1.000 1.000 >$ )",
                              ".kk...essseeevvvvvvvvvvvvvvvvvvvvve.."};
        QTest::newRow("the report of unknown codes")
            << script().block(23).floatMember(1).byte(24).byte(0)
                   .block(41).string("t").byte(200).bytes()
            << QByteArrayList{"wait ( 1.000 ); *** UNKNOWN COMMAND OR ERROR: 24  0",
                              "kkkk...nnnnn...uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu",
                              "{ *** UNKNOWN COMMAND OR ERROR: 200",
                              "buuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu"};
        QTest::newRow("the report of unknown codes alone on an empty line")
            << script().byte(24).block(41).string("t").block(25).byte(0).bytes()
            << QByteArrayList{" *** UNKNOWN COMMAND OR ERROR: 24",
                              "uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu",
                              "}",
                              "b",
                              " *** UNKNOWN COMMAND OR ERROR:  0",
                              "uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu"};
        // clang-format on
    }
    void decodedLines() {
        QFETCH(std::string, script);
        QFETCH(QByteArrayList, lines);
        OpenedFile opened("s.ibi", script);
        checkLines(opened.form, lines);
        // The two comment lines every decode starts with.
        for (long line : {0, 1}) {
            const QByteArray styles = stylesOf(opened.form, line);
            QCOMPARE(styles, QByteArray(styles.size(), 'c'));
        }
    }

    // Lines the decoder does not write as such, from a text file: what a stray character, a
    // word in an unusual place or a byte above 127 gets. Each line's styles stand under it.
    void loadedLines_data() {
        QTest::addColumn<QByteArrayList>("lines");
        // clang-format off
        QTest::newRow("braces, dollars and slashes inside a string")
            << QByteArrayList{"print ( \"a { b } $c$ // x\" );",
                              "kkkkk...ssssssssssssssssss..."};
        QTest::newRow("a string left open ends with its line")
            << QByteArrayList{"print ( \"open );",
                              "kkkkk...ssssssss",
                              "wait",
                              "kkkk"};
        QTest::newRow("a stray quote does not hide the report of unknown codes")
            << QByteArrayList{"use ( \"a\"b\" ); *** UNKNOWN COMMAND OR ERROR: 24",
                              "kkk...sssissssuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu"};
        QTest::newRow("statement words only start a line")
            << QByteArrayList{"run ( wait, if );",
                              "kkk...iiii..ii...",
                              "\t\tpause ( 1 );",
                              "..iiiii...n..."};
        QTest::newRow("expression words only before their parenthesis, inside $ signs")
            << QByteArrayList{"print ( $get( get, \"x\" )$, get, tag( 1 ) );",
                              "kkkkk...exxxeeeeeeessseee..iii..iii..n....."};
        QTest::newRow("numbers only as whole words")
            << QByteArrayList{"set ( a1, 12abc, -3, Nanb, 1.5x );",
                              "kkk...ii..iiiii..nn..iiii..i.ii..."};
        QTest::newRow("a comparison or a short vector is no vector")
            << QByteArrayList{"if ( $a < b$ )",
                              "kk...eeeeeee..",
                              "kill ( < 1.000 2.000 > );",
                              "kkkk.....nnnnn.nnnnn....."};
        QTest::newRow("bytes above 127 and zero")
            << QByteArrayList{QByteArray("run ( caf\xe9 \x80, a\0b );", 21),
                              "kkk...iiii.i..i.i...."};
        QTest::newRow("comment lines, indented too")
            << QByteArrayList{"// a \"b\" { $",
                              "cccccccccccc",
                              "\t// wait",
                              ".ccccccc",
                              "wait ( 1 ); // not a comment",
                              "kkkk...n.......iii.i.iiiiiii"};
        QTest::newRow("block braces stand alone on their lines")
            << QByteArrayList{"\t\t}  ",
                              "..b..",
                              "x { y",
                              "i...i",
                              "{ x",
                              "..i",
                              "}}",
                              ".."};
        // clang-format on
    }
    void loadedLines() {
        QFETCH(QByteArrayList, lines);
        QByteArrayList texts;
        for (qsizetype i = 0; i < lines.size(); i += 2) texts << lines[i];
        OpenedFile opened("lines.txt", texts.join("\r\n").toStdString());
        checkLines(opened.form, lines);
    }

    // Whatever statement the decoder knows, its line starts with a statement word.
    void everyStatementStartsWithItsWord() {
        for (int code = 0; code < 256; ++code) {
            if (korvel::statementHandler(static_cast<std::uint8_t>(code)) == nullptr) continue;
            // Enough float members for any statement; what is left is reported, on the line.
            const std::string bytes =
                script().block(code, 2).floatMember(1).floatMember(1).floatMember(1).bytes();
            OpenedFile opened("s.ibi", bytes);
            long line = 3;
            while (line < lineCount(opened.form) && lineText(opened.form, line).trimmed().isEmpty())
                ++line;
            const QByteArray text = lineText(opened.form, line);
            if (text == "}") continue;  // the block end has no word
            const qsizetype word = text.indexOf(' ');
            QVERIFY2(word > 0, text.constData());
            QCOMPARE(stylesOf(opened.form, line).left(word), QByteArray(word, 'k'));
        }
    }

    // Fold levels: the brace that opens a block heads a fold, and the lines inside, down to its
    // closing brace, are one level deeper. Folding it hides exactly those lines.
    void foldLevelsOfNestedBlocks() {
        const std::string bytes = script()
                                      .block(27)
                                      .floatMember(2)
                                      .block(27)
                                      .floatMember(3)
                                      .block(23)
                                      .floatMember(1)
                                      .block(25)
                                      .block(25)
                                      .block(31)
                                      .block(25)
                                      .block(25)
                                      .block(41)
                                      .string("t")
                                      .bytes();
        OpenedFile opened("s.ibi", bytes);
        TForm1& form = opened.form;
        // After the three header lines: "", "loop ( 2.000 )", "{" (line 5), "", "\tloop ( 3.000 )",
        // "\t{", "\t\twait ( 1.000 );", "\t}", "", "}" (line 12), "", "flush (   );", "}", "", "}",
        // "", "", "task ( \"t\" )", "{" and the empty last line, in the block never closed.
        QCOMPARE(levelsOf(form), QByteArray("0 0 0 0 0 0+ 1 1 1+ 2 2 1 1 0 0 0 0 0 0 0 0 0+ 1"));

        form.sourcememo->setFolding(QsciScintilla::BoxedTreeFoldStyle);
        form.sourcememo->foldLine(5);
        QList<bool> visible;
        for (long line = 0; line < lineCount(form); ++line)
            visible << (send(form, Sci::SCI_GETLINEVISIBLE, line) != 0);
        QList<bool> expected(lineCount(form), true);
        for (long line = 6; line <= 12; ++line) expected[line] = false;
        QCOMPARE(visible, expected);
    }

    // Typing changes the levels of the lines after: a new block deepens them, and taking its
    // brace away again gives them their levels back.
    void typingABraceChangesTheLevelsBelow() {
        OpenedFile opened("s.txt", "a\r\nb\r\n{\r\nc\r\n}\r\nd");
        TForm1& form = opened.form;
        const QByteArray before = levelsOf(form);
        QCOMPARE(before, QByteArray("0 0 0+ 1 1 0"));
        form.sourcememo->setCursorPosition(1, 0);
        QTest::keyClicks(form.sourcememo, "{");
        QTest::keyClick(form.sourcememo, Qt::Key_Return);
        paint(form);
        QCOMPARE(levelsOf(form), QByteArray("0 0+ 1 1+ 2 2 1"));
        QTest::keyClick(form.sourcememo, Qt::Key_Backspace);
        QTest::keyClick(form.sourcememo, Qt::Key_Backspace);
        paint(form);
        QCOMPARE(levelsOf(form), before);
    }

    // With the caret at a block's brace, it and its partner have the matched look, past braces in
    // strings and identifiers; a brace without a partner has the unmatched look.
    void braceMatching() {
        OpenedFile opened("s.txt",
                          "task ( \"t\" )\r\n{\r\n\tprint ( \"}\" );\r\n\trun ( a}b );\r\n"
                          "\t{\r\n\t}\r\n}\r\n}");
        TForm1& form = opened.form;
        QCOMPARE(form.sourcememo->braceMatching(), QsciScintilla::SloppyBraceMatch);
        auto paperOf = [&form](int style) {
            const long bgr = send(form, Sci::SCI_STYLEGETBACK, style);
            return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
        };
        const QColor paper = form.sourcememo->paper();
        const QColor matched = paperOf(Sci::STYLE_BRACELIGHT);
        const QColor unmatched = paperOf(Sci::STYLE_BRACEBAD);
        QVERIFY(matched != paper && unmatched != paper);
        // The paper at each of the given places, with the caret at a place.
        auto papersWithCaretAt = [&](int line, int index, QList<QPoint> places) {
            form.sourcememo->setCursorPosition(line, index);
            paint(form);
            const QImage shown = form.sourcememo->viewport()->grab().toImage();
            QList<QColor> papers;
            for (const QPoint place : places) {
                const long position = send(form, Sci::SCI_POSITIONFROMLINE, place.y()) + place.x();
                const int x = int(send(form, Sci::SCI_POINTXFROMPOSITION, 0, position));
                const int y = int(send(form, Sci::SCI_POINTYFROMPOSITION, 0, position));
                papers << shown.pixelColor(x + 1, y + 1);
            }
            return papers;
        };
        // (index, line) of the braces: the block's, the one in the string, the one in the
        // identifier, the inner block's, and the last one.
        const QList<QPoint> braces{{0, 1}, {0, 6}, {10, 2}, {8, 3}, {1, 4}, {1, 5}, {0, 7}};
        QCOMPARE(papersWithCaretAt(1, 1, braces),
                 (QList<QColor>{matched, matched, paper, paper, paper, paper, paper}));
        QCOMPARE(papersWithCaretAt(5, 1, braces),
                 (QList<QColor>{paper, paper, paper, paper, matched, matched, paper}));
        QCOMPARE(papersWithCaretAt(7, 0, braces),
                 (QList<QColor>{paper, paper, paper, paper, paper, paper, unmatched}));
        QCOMPARE(papersWithCaretAt(2, 10, braces),
                 (QList<QColor>{paper, paper, paper, paper, paper, paper, paper}));
    }

    // Colour changes no byte: every byte value, in lines of every kind, comes back unchanged
    // after the whole text has been styled, and after colouring went off and on again.
    void textStaysAsItWas() {
        using namespace std::string_literals;
        std::string text = "// head\r\nwait ( \"";
        for (int code = 0; code < 256; ++code)
            if (code != '\r' && code != '\n') text.push_back(static_cast<char>(code));
        text += "\" );\r\n{\r\n\trun ( \x80\xff\xa0\x00 ); *** UNKNOWN COMMAND OR ERROR: 24\r\n}"s;
        text += "\r\n$\x01{\xfe<  >\x00"s;
        OpenedFile opened("s.txt", text);
        TForm1& form = opened.form;
        QCOMPARE(textOf(form), text);
        QTest::keyClick(form.sourcememo, Qt::Key_End, Qt::ControlModifier);
        paint(form);
        QCOMPARE(send(form, Sci::SCI_GETENDSTYLED), send(form, Sci::SCI_GETLENGTH));
        QCOMPARE(textOf(form), text);
        form.setColouring(false);
        form.setColouring(true);
        paint(form);
        QCOMPARE(textOf(form), text);
    }

    // Off (View > Syntax Colouring, as a user switches it), the editor looks as a plain one:
    // one style, no brace matching, no fold levels. On again, the colours come back. The font
    // and the widths of the text are the same either way.
    void colouringOffAndOn() {
        OpenedFile opened("s.txt", "task ( \"t\" )\r\n{\r\n\twait ( $random( 1, 2 )$ );\r\n}");
        TForm1& form = opened.form;
        QAction* colouringItem = form.findChild<QAction*>("SyntaxColouring1");
        QVERIFY(colouringItem && colouringItem->isChecked());
        QVERIFY(form.colouring());
        const QByteArray coloured = stylesOf(form, 2);
        QCOMPARE(coloured, QByteArray(".kkkk...exxxxxxeeneeneee..."));
        const long lineEnd = send(form, Sci::SCI_GETLINEENDPOSITION, 2);
        const long widthColoured = send(form, Sci::SCI_POINTXFROMPOSITION, 0, lineEnd);
        const auto fontOf = [&form](int style) {
            char font[128] = {};
            form.sourcememo->SendScintilla(Sci::SCI_STYLEGETFONT, style, static_cast<void*>(font));
            return std::pair(QByteArray(font), send(form, Sci::SCI_STYLEGETSIZEFRACTIONAL, style));
        };
        const auto colouredFont = fontOf(0);

        colouringItem->trigger();
        paint(form);
        QVERIFY(!form.colouring());
        QCOMPARE(form.sourcememo->lexer(), nullptr);
        QCOMPARE(form.sourcememo->braceMatching(), QsciScintilla::NoBraceMatch);
        for (long line = 0; line < lineCount(form); ++line) {
            QCOMPARE(send(form, Sci::SCI_GETFOLDLEVEL, line), long(Sci::SC_FOLDLEVELBASE));
            const long start = send(form, Sci::SCI_POSITIONFROMLINE, line);
            const long end = send(form, Sci::SCI_GETLINEENDPOSITION, line);
            for (long position = start; position < end; ++position)
                QCOMPARE(send(form, Sci::SCI_GETSTYLEAT, position), 0L);
        }
        // Style 0 in the colours of an editor that never had colouring, in the same font.
        SourceMemo plain(windowFont());
        for (const int style : {0, int(Sci::STYLE_DEFAULT)}) {
            QCOMPARE(fontOf(style), colouredFont);
            for (const unsigned int message :
                 {Sci::SCI_STYLEGETWEIGHT, Sci::SCI_STYLEGETITALIC, Sci::SCI_STYLEGETFORE,
                  Sci::SCI_STYLEGETBACK})
                QCOMPARE(send(form, message, style), plain.SendScintilla(message, style));
        }
        QCOMPARE(send(form, Sci::SCI_POINTXFROMPOSITION, 0, lineEnd), widthColoured);

        colouringItem->trigger();
        paint(form);
        QVERIFY(form.colouring());
        QCOMPARE(stylesOf(form, 2), coloured);
        QCOMPARE(levelsOf(form), QByteArray("0 0+ 1 1"));
        QCOMPARE(send(form, Sci::SCI_POINTXFROMPOSITION, 0, lineEnd), widthColoured);

        // The editor's font, changed while colouring is off, is the font of every style when
        // it comes on again.
        form.setColouring(false);
        QFont font("DejaVu Sans Mono");
        font.setPointSizeF(13.5);
        form.sourcememo->setFont(font);
        form.setColouring(true);
        for (int style = 0; style < ScriptLexer::StyleCount; ++style) {
            char family[128] = {};
            form.sourcememo->SendScintilla(Sci::SCI_STYLEGETFONT, style,
                                           static_cast<void*>(family));
            QCOMPARE(QByteArray(family), QByteArray("DejaVu Sans Mono"));
            QCOMPARE(send(form, Sci::SCI_STYLEGETSIZEFRACTIONAL, style), 1350L);
        }
    }

    // The lines shown after a jump far down a long text, and those shown on the way back up,
    // have the styles and fold levels that styling every line from the top gives, also after
    // lines far above them have changed.
    void linesShownFarDown() {
        OpenedFile opened("long.txt", longText(3000));
        TForm1& form = opened.form;
        QVERIFY(lineCount(form) > 20000);
        QScrollBar* bar = form.sourcememo->verticalScrollBar();
        QByteArrayList shown;
        auto look = [&](int value) {
            bar->setValue(value);
            paint(form);
            const long first = send(form, Sci::SCI_GETFIRSTVISIBLELINE);
            shown << everyLine(form, first, first + send(form, Sci::SCI_LINESONSCREEN));
        };
        // What was shown against every line styled from the top, as colourising the whole text
        // does.
        auto compareWithAllStyled = [&] {
            form.sourcememo->recolor();
            const QByteArrayList all = everyLine(form);
            for (const QByteArray& line : std::exchange(shown, {})) {
                const long number = line.left(line.indexOf(' ')).toLong();
                QCOMPARE(line, all[number]);
            }
        };

        QTest::keyClick(form.sourcememo, Qt::Key_End, Qt::ControlModifier);
        paint(form);
        look(bar->maximum());
        look(bar->maximum() / 2);
        look(bar->maximum() / 2 - 10);
        look(bar->maximum() / 2 + 20);
        look(bar->maximum() / 4);
        compareWithAllStyled();

        // A block opened at the top deepens every line below it.
        bar->setValue(0);
        form.sourcememo->setCursorPosition(1, 0);
        QTest::keyClicks(form.sourcememo, "{");
        QTest::keyClick(form.sourcememo, Qt::Key_Return);
        look(bar->maximum() / 3);
        look(bar->maximum());
        look(bar->maximum() / 3 - 30);
        compareWithAllStyled();
    }

    // Far down a long text, the lines above the view are not styled yet, and still: the block
    // brace at the caret finds its partner up there (by the brace characters alone, as
    // Scintilla matches in text not styled), and folding every block (which colourises the
    // whole text first) folds the blocks up there too.
    void linesAboveAFarView() {
        std::string text;
        for (int i = 0; i < 3000; ++i) text += "wait ( 1.000 );\r\n";
        const long header = 3001;  // the "{" of the task
        text += "task ( \"t\" )\r\n{\r\n";
        for (int i = 0; i < 3000; ++i) text += "\tprint ( \"x\" );\r\n\t{\r\n\t}\r\n";
        text += "}\r\n";
        OpenedFile opened("long.txt", text);
        TForm1& form = opened.form;
        QTest::keyClick(form.sourcememo, Qt::Key_End, Qt::ControlModifier);
        paint(form);

        const long last = lineCount(form) - 2;  // the "}", above the empty last line
        form.sourcememo->setCursorPosition(int(last), 0);
        paint(form);
        const long position = send(form, Sci::SCI_POSITIONFROMLINE, last);
        const int x = int(send(form, Sci::SCI_POINTXFROMPOSITION, 0, position));
        const int y = int(send(form, Sci::SCI_POINTYFROMPOSITION, 0, position));
        const long bgr = send(form, Sci::SCI_STYLEGETBACK, Sci::STYLE_BRACELIGHT);
        QCOMPARE(form.sourcememo->viewport()->grab().toImage().pixelColor(x + 1, y + 1),
                 QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff));

        form.sourcememo->setFolding(QsciScintilla::BoxedTreeFoldStyle);
        form.sourcememo->foldAll();
        QCOMPARE(send(form, Sci::SCI_GETFOLDEXPANDED, header), 0L);
        QCOMPARE(send(form, Sci::SCI_GETLINEVISIBLE, header), 1L);
        QCOMPARE(send(form, Sci::SCI_GETLINEVISIBLE, header + 1), 0L);
        QCOMPARE(send(form, Sci::SCI_GETLINEVISIBLE, last + 1), 1L);
    }

    // Nesting deeper than a fold level can tell: the depth is still counted right, so the
    // lines after the deep part are back at level 0.
    void deeperThanFoldLevelsGo() {
        const int depth = Sci::SC_FOLDLEVELNUMBERMASK - Sci::SC_FOLDLEVELBASE + 50;
        std::string text;
        for (int i = 0; i < depth; ++i) text += "{\r\n";
        for (int i = 0; i < depth; ++i) text += "}\r\n";
        text += "after";
        OpenedFile opened("deep.txt", text);
        TForm1& form = opened.form;
        QTest::keyClick(form.sourcememo, Qt::Key_End, Qt::ControlModifier);
        paint(form);
        QCOMPARE(levelOf(form, lineCount(form) - 1), QByteArray("0"));
        // Again after a change in the deepest part: the depth there is counted from its line.
        form.sourcememo->setCursorPosition(depth + 2, 1);
        QTest::keyClick(form.sourcememo, Qt::Key_Space);
        QTest::keyClick(form.sourcememo, Qt::Key_Backspace);
        paint(form);
        QCOMPARE(levelOf(form, depth + 2), QByteArray("3071"));
        QTest::keyClick(form.sourcememo, Qt::Key_End, Qt::ControlModifier);
        paint(form);
        QCOMPARE(levelOf(form, lineCount(form) - 1), QByteArray("0"));
        QCOMPARE(levelOf(form, lineCount(form) - 2), QByteArray("1"));
    }
};

KORVEL_SHELL_TEST_MAIN(ScriptLexerTest)
#include "script_lexer_test.moc"
