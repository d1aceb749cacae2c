// korvel_find_bench: the Edit menu's find commands on a large decode, in whatever Qt platform is
// set (scripts/bench.sh uses the offscreen one). The script decodes to about --lines lines
// (311000 unless given) and carries one report of unknown codes, on its last line. Prints
// lines of "key value", each the fastest of --repeats runs, in milliseconds:
//
//   find_missing_ms          Find Next of a pattern the text does not hold, Match case on:
//                            the whole text searched, twice with the wrap
//   find_missing_any_case_ms the same with Match case off
//   find_step_ms             Find Next from one "wait" to the next, on average
//   next_unknown_ms          Next Unknown Code from the top to the report on the last line
//   previous_unknown_ms      Previous Unknown Code from that report, with none before it:
//                            the text searched back to the top, then "No more unknown codes"
//   replace_all_ms           Replace All of "wait" by "hold" (replace_count of them)
//   undo_replace_all_ms      Undo of that Replace All
//   go_to_line_ms            Go to Line of the middle line, Enter to the line shown

#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/counting_sink.h"
#include "bench/desktop_bench_support.h"
#include "bench/script_generator.h"
#include "constants/constants_table.h"
#include "decoder/decompile.h"
#include "shell/korvel_application.h"
#include "shell/source_memo.h"
#include "shell/tform1.h"

namespace {

using namespace korvel;
using namespace korvel::shell;
using korvel::bench::nowNs;
using korvel::bench::settle;
using korvel::bench::writeFile;

constexpr std::uint64_t kSeed = 1;

std::size_t decodedLines(const std::string& script, const ConstantsTable& constants) {
    bench::CountingSink sink;
    OutputLines lines(sink);
    ScriptFile file = ScriptFile::fromMemory(script);
    DecompileScript(file, "s.ibi", lines, constants);
    return lines.count();
}


// Sends a key press and its release to widget, as the keyboard would.
void pressKey(QWidget* widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

class Bench {
  public:
    Bench(TForm1& form, int repeats) : form_(form), repeats_(repeats) {}

    // One run of step, painted; in ms.
    static double once(const std::function<void()>& step) {
        settle();
        const std::int64_t start = nowNs();
        step();
        settle();
        return static_cast<double>(nowNs() - start) / 1e6;
    }
    // The fastest of the repeats of step, each after prepare (not timed).
    double time(const std::function<void()>& prepare, const std::function<void()>& step) const {
        double best = std::numeric_limits<double>::max();
        for (int i = 0; i < repeats_; ++i) {
            prepare();
            best = std::min(best, once(step));
        }
        return best;
    }

    QAction* command(const char* name) const { return form_.findChild<QAction*>(name); }
    QLineEdit* box(const char* name) const { return form_.findChild<QLineEdit*>(name); }
    QAbstractButton* button(const char* name) const {
        return form_.findChild<QAbstractButton*>(name);
    }
    void caretAt(long position) const {
        form_.sourcememo->SendScintilla(SourceMemo::SCI_SETSEL,
                                        static_cast<unsigned long>(position), position);
    }
    void setPattern(const char* pattern, bool matchCase) const {
        command("Find1")->trigger();
        box("FindText")->setText(pattern);
        if (button("MatchCase")->isChecked() != matchCase) button("MatchCase")->click();
    }

  private:
    TForm1& form_;
    int repeats_;
};

int run(int argc, char** argv) {
    const bench::DesktopBenchOptions options = bench::parseDesktopBenchOptions(argc, argv, 311000);
    alarm(600);  // never hang on a box that nobody answers
    const std::vector<bench::NamedConstant> table = bench::makeConstants(kSeed);
    const std::string constantsPath = options.work + "/find-constants.ini";
    writeFile(constantsPath, bench::constantsFileText(table));
    ConstantsTable constants;
    constants.LoadConstantsFrom(constantsPath);

    const std::string sample = bench::realisticScript(1 << 20, kSeed, table);
    const double bytesPerLine =
        static_cast<double>(sample.size()) / static_cast<double>(decodedLines(sample, constants));
    std::string script = bench::realisticScript(
        static_cast<std::uint64_t>(bytesPerLine * static_cast<double>(options.lines)), kSeed, table);
    script.push_back(24);  // a code no statement has: reported on the last line
    const std::string scriptPath = options.work + "/find-lines.ibi";
    writeFile(scriptPath, script);

    KorvelApplication application(argc, argv);
    Startup startup;
    startup.constantsPath = constantsPath;
    startup.path = scriptPath;
    TForm1 form(startup);
    Form1 = &form;
    form.showMaximized();
    settle();
    const long lines = form.sourcememo->SendScintilla(SourceMemo::SCI_GETLINECOUNT);
    const std::string text(form.sourcememo->bytes());
    if (text.find(kUnknownCodeMarker) == std::string::npos)
        throw std::runtime_error("the decode has no report of unknown codes");
    Bench bench(form, options.repeats);

    const double missing = bench.time([&] { bench.setPattern("no such text here", true); },
                                      [&] { bench.command("FindNext1")->trigger(); });
    const double missingAnyCase = bench.time([&] { bench.setPattern("No Such Text Here", false); },
                                             [&] { bench.command("FindNext1")->trigger(); });

    constexpr int kSteps = 1000;
    const double steps = bench.time(
        [&] {
            bench.setPattern("wait", true);
            bench.caretAt(0);
        },
        [&] {
            for (int i = 0; i < kSteps; ++i) bench.command("FindNext1")->trigger();
        });

    const double nextUnknown =
        bench.time([&] { bench.caretAt(0); }, [&] { bench.command("NextUnknown1")->trigger(); });
    const double previousUnknown = bench.time(
        [&] {
            bench.caretAt(0);
            bench.command("NextUnknown1")->trigger();
        },
        [&] { bench.command("PreviousUnknown1")->trigger(); });

    std::size_t replaced = 0;
    for (std::size_t at = text.find("wait"); at != std::string::npos;
         at = text.find("wait", at + 4))
        ++replaced;
    double replaceAll = std::numeric_limits<double>::max();
    double undo = replaceAll;
    for (int i = 0; i < options.repeats; ++i) {
        bench.setPattern("wait", true);
        bench.command("Replace1")->trigger();
        bench.box("FindText")->setText("wait");
        bench.box("ReplaceText")->setText("hold");
        replaceAll =
            std::min(replaceAll, Bench::once([&] { bench.button("ReplaceAllButton")->click(); }));
        undo = std::min(undo, Bench::once([&] { form.Undo1->trigger(); }));
        if (form.sourcememo->bytes() != text)
            throw std::runtime_error("Undo did not bring the text back");
    }

    const double goToLine = bench.time(
        [&] {
            bench.caretAt(0);
            bench.command("GoToLine1")->trigger();
            bench.box("GoToLineText")->setText(QString::number(lines / 2));
        },
        [&] { pressKey(bench.box("GoToLineText"), Qt::Key_Return); });
    if (form.sourcememo->SendScintilla(SourceMemo::SCI_LINEFROMPOSITION,
                                       static_cast<unsigned long>(form.sourcememo->SendScintilla(
                                           SourceMemo::SCI_GETCURRENTPOS))) != lines / 2 - 1)
        throw std::runtime_error("Go to Line did not reach the line");
    Form1 = nullptr;

    std::printf(
        "lines %ld\ntext_bytes %zu\nfind_missing_ms %.3f\nfind_missing_any_case_ms %.3f\n"
        "find_step_ms %.4f\nnext_unknown_ms %.3f\nprevious_unknown_ms %.3f\nreplace_count %zu\n"
        "replace_all_ms %.3f\nundo_replace_all_ms %.3f\ngo_to_line_ms %.3f\n",
        lines, text.size(), missing, missingAnyCase, steps / kSteps, nextUnknown, previousUnknown,
        replaced, replaceAll, undo, goToLine);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvel_find_bench: %s\n", error.what());
        return 1;
    }
}
