// korvel_desktop_bench: the desktop program's timings, in whatever Qt platform is set
// (scripts/bench.sh uses the offscreen one). Absolute figures are medians of --repeats runs,
// ratios the medians of per-pair ratios. Prints lines of "key value":
//
//   open_s         File > Open of a script that decodes to about --lines lines, as the first
//                  Open of a fresh process (the one a user makes): from the moment the open
//                  dialog answers with the file until the text is in the editor and the editor
//                  has been laid out and painted
//   editor_load_s  the editor's own bulk load of the same bytes in a fresh process, painted the
//                  same way
//   open_vs_load   open_s against editor_load_s, the two run in turn, pair by pair
//   show_plain_s   File > Open of the same script with syntax colouring off, then a scroll to
//                  the end: from the dialog's answer until the first screen and the last one
//                  have been painted
//   show_coloured_s  the same with syntax colouring on: both screens styled and given their
//                  fold levels, which takes the brace depth of every line above the last one
//   coloured_vs_plain  show_coloured_s against show_plain_s, pair by pair
//   show_byte_views_s  the same as show_coloured_s with View > Byte Offsets and View > Bytes
//                  on: the decode collects its line map, the margin and the pane follow both
//                  screens
//   byte_views_vs_coloured  show_byte_views_s against show_coloured_s, round by round
//   startup_ms     a new process, started with a small script as its argument, from its start
//                  until the main window has been shown and painted for the first time
//
// A process's first Open is not its second: the editor's buffer, the allocator's free lists and
// the pages behind them all start empty, and a later Open finds them grown. So the Open and the
// load are each timed in a process of their own, started for that one measurement: the
// benchmark starts itself again with --open-child or --load-child, which shows the window, does
// the one thing, prints its time and ends. For the start-up figure it starts itself again with
// --startup-child: that process does what the program's main() does and reports when the first
// paint of the editor is done.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/counting_sink.h"
#include "bench/desktop_bench_support.h"
#include "bench/script_generator.h"
#include "constants/constants_table.h"
#include "decoder/decompile.h"
#include "shell/byte_views.h"
#include "shell/file_dialogs.h"
#include "shell/korvel_application.h"
#include "shell/program.h"
#include "shell/source_memo.h"
#include "shell/tform1.h"

extern char** environ;

namespace {

using namespace korvel;
using namespace korvel::shell;
using korvel::bench::nowNs;
using korvel::bench::settle;
using korvel::bench::writeFile;

constexpr std::uint64_t kSeed = 1;

double seconds(std::int64_t ns) { return static_cast<double>(ns) / 1e9; }

// Decodes script in memory and returns how many lines and bytes of text it gives.
std::pair<std::size_t, std::uint64_t> decodedSize(const std::string& script,
                                                  const std::string& path,
                                                  const ConstantsTable& constants) {
    bench::CountingSink sink;
    OutputLines lines(sink);
    ScriptFile file = ScriptFile::fromMemory(script);
    DecompileScript(file, path, lines, constants);
    return {lines.count(), sink.bytes()};
}


// File > Open through the menu, with the dialog answered by path as soon as it is up. Returns
// the time from that answer until the editor shows the text.
std::int64_t timeOpen(TForm1& form, const std::string& path) {
    std::int64_t answered = 0;
    QTimer::singleShot(0, &form, [&form, &path, &answered] {
        // The user types the path into the file-name box and confirms.
        FileDialog* dialog = form.OpenDialog1;
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
            name->setText(QString::fromStdString(path));
        answered = nowNs();
        dialog->accept();
    });
    form.Open2->trigger();
    settle();
    return nowNs() - answered;
}

// File > Open as timeOpen, then the vertical scroll bar dragged to its end, as a user would to
// see the last lines, and that screen painted too.
std::int64_t timeOpenAndScroll(TForm1& form, const std::string& path) {
    std::int64_t shown = timeOpen(form, path);
    const std::int64_t start = nowNs();
    QScrollBar* bar = form.sourcememo->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    shown += nowNs() - start;
    const long length = form.sourcememo->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const long styled = form.sourcememo->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
    if (form.colouring() && styled < length)
        throw std::runtime_error("the last screen was painted before its lines were styled");
    return shown;
}

// The editor's own load of text, the way the program fills it (no undo recorded), painted.
std::int64_t timeEditorLoad(SourceMemo& memo, std::string_view text) {
    const std::int64_t start = nowNs();
    {
        SourceMemo::FreshText fresh(memo);
        memo.setBytes(text);
    }
    settle();
    return nowNs() - start;
}

void emptyEditor(TForm1& form) {
    {
        SourceMemo::FreshText fresh(*form.sourcememo);
        form.sourcememo->clearBytes();
    }
    settle();
}

// Starts this program again with arguments and returns what it prints.
std::string runChild(std::vector<std::string> arguments) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string self = "/proc/self/exe";
    std::vector<char*> argv{self.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) throw std::runtime_error("cannot start the child " + arguments[0]);
    std::string reply;
    char buffer[256];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        reply.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || reply.empty())
        throw std::runtime_error("the child " + arguments[0] + " failed");
    return reply;
}

// Starts this program again as a start-up child and returns what it reports, in ms.
double timeStartup(const std::string& script) {
    return std::stod(runChild({"--startup-child", script, std::to_string(nowNs())}));
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The median over the pairs of first[i] / second[i].
double pairedRatio(const std::vector<double>& first, const std::vector<double>& second) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < first.size(); ++i) ratios.push_back(first[i] / second[i]);
    return median(ratios);
}

// The window of a fresh child process, shown and settled as a user first sees it, with the
// constants the parent wrote.
struct ChildWindow {
    explicit ChildWindow(const std::string& constantsPath)
        : application(argc, argv.data()), form(startupWith(constantsPath)) {
        Form1 = &form;
        form.showMaximized();
        settle();
    }
    ~ChildWindow() { Form1 = nullptr; }

    static Startup startupWith(const std::string& constantsPath) {
        Startup startup;
        startup.constantsPath = constantsPath;
        return startup;
    }

    // Only the program's name reaches Qt, as in the program itself.
    std::string name = "korvel_desktop_bench";
    std::vector<char*> argv{name.data(), nullptr};
    int argc = 1;
    KorvelApplication application;
    TForm1 form;
};

// --open-child SCRIPT CONSTANTS TEXT_BYTES: one File > Open in a fresh process; prints its time
// in seconds.
int openChild(char** argv) {
    alarm(120);
    ChildWindow window(argv[3]);
    const std::int64_t open = timeOpen(window.form, argv[2]);
    if (window.form.sourcememo->bytes().size() != std::stoull(argv[4]))
        throw std::runtime_error("File > Open did not put the decoded text in the editor");
    std::printf("%.6f\n", seconds(open));
    return 0;
}

// --load-child TEXT CONSTANTS: the editor's own load of the bytes of TEXT (read beforehand) in a
// fresh process; prints its time in seconds.
int loadChild(char** argv) {
    alarm(120);
    std::ifstream in(argv[2], std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (text.empty()) throw std::runtime_error(std::string("cannot read ") + argv[2]);
    ChildWindow window(argv[3]);
    std::printf("%.6f\n", seconds(timeEditorLoad(*window.form.sourcememo, text)));
    return 0;
}

// Notes the end of the first paint of the editor, then ends the program.
class FirstPaint : public QObject {
  public:
    FirstPaint(QWidget* watched, std::int64_t started) : watched_(watched), started_(started) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == watched_ && event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // Queued, so that the paint itself is done when the time is taken.
            QTimer::singleShot(0, [this] {
                std::printf("%.3f\n", static_cast<double>(nowNs() - started_) / 1e6);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

  private:
    QWidget* watched_;
    std::int64_t started_;
    bool seen_ = false;
};

// What main() of the program does, timed from the parent's clock reading before the start.
int startupChild(int argc, char** argv) {
    const std::int64_t started = std::stoll(argv[3]);
    // A modal error box would wait for a click that never comes; end instead of hanging.
    alarm(60);
    Startup startup;
    startup.path = std::string(argv[2]);
    std::unique_ptr<FirstPaint> watcher;
    return runProgram(argc, argv, startup, [&](TForm1& form) {
        watcher = std::make_unique<FirstPaint>(form.sourcememo->viewport(), started);
        form.sourcememo->viewport()->installEventFilter(watcher.get());
    });
}

int run(int argc, char** argv) {
    const bench::DesktopBenchOptions options = bench::parseDesktopBenchOptions(argc, argv, 1000000);
    alarm(600);  // as in the child: never hang on a dialog or box that nobody answers
    const std::vector<bench::NamedConstant> table = bench::makeConstants(kSeed);
    const std::string constantsPath = options.work + "/desktop-constants.ini";
    writeFile(constantsPath, bench::constantsFileText(table));
    ConstantsTable constants;
    constants.LoadConstantsFrom(constantsPath);

    // A script of about the asked number of lines, sized from a sample's lines per byte.
    const std::string sample = bench::realisticScript(1 << 20, kSeed, table);
    const std::string scriptPath = options.work + "/desktop-lines.ibi";
    const double bytesPerLine =
        static_cast<double>(sample.size()) /
        static_cast<double>(decodedSize(sample, scriptPath, constants).first);
    const std::string script = bench::realisticScript(
        static_cast<std::uint64_t>(bytesPerLine * static_cast<double>(options.lines)), kSeed, table);
    const auto [lineCount, textBytes] = decodedSize(script, scriptPath, constants);
    writeFile(scriptPath, script);
    const std::string smallPath = options.work + "/desktop-small.ibi";
    writeFile(smallPath, bench::realisticScript(4 << 10, kSeed, table));

    KorvelApplication application(argc, argv);
    Startup startup;
    startup.constantsPath = constantsPath;
    TForm1 form(startup);
    Form1 = &form;
    form.showMaximized();
    settle();

    // One Open in this process gives the text the editor's own load is measured with.
    emptyEditor(form);
    timeOpen(form, scriptPath);
    if (form.sourcememo->bytes().size() != textBytes)
        throw std::runtime_error("File > Open did not put the decoded text in the editor");
    const std::string textPath = options.work + "/desktop-lines.txt";
    writeFile(textPath, form.sourcememo->bytes());

    // Plain, coloured, and coloured with View > Byte Offsets and View > Bytes shown, in turn, so
    // that each round meets the machine in one state.
    enum Look { kPlain, kColoured, kByteViews };
    std::vector<double> plain;
    std::vector<double> coloured;
    std::vector<double> byteViews;
    for (int i = -1; i < options.repeats; ++i) {
        for (const Look look : {kPlain, kColoured, kByteViews}) {
            form.setColouring(look != kPlain);
            form.byteViews->ByteOffsets1->setChecked(look == kByteViews);
            form.byteViews->Bytes1->setChecked(look == kByteViews);
            emptyEditor(form);
            const std::int64_t shown = timeOpenAndScroll(form, scriptPath);
            // The first round only brings all three to the state the others meet.
            if (i < 0) continue;
            (look == kPlain ? plain : look == kColoured ? coloured : byteViews)
                .push_back(seconds(shown));
        }
    }
    form.byteViews->ByteOffsets1->setChecked(false);
    form.byteViews->Bytes1->setChecked(false);
    form.setColouring(true);
    emptyEditor(form);
    Form1 = nullptr;

    // Each first Open in a fresh process, paired with the editor's load in another.
    std::vector<double> open;
    std::vector<double> load;
    for (int i = 0; i < options.repeats; ++i) {
        open.push_back(std::stod(
            runChild({"--open-child", scriptPath, constantsPath, std::to_string(textBytes)})));
        load.push_back(std::stod(runChild({"--load-child", textPath, constantsPath})));
    }
    std::filesystem::remove(textPath);

    std::vector<double> startupMs;
    for (int i = 0; i < options.repeats; ++i) startupMs.push_back(timeStartup(smallPath));

    std::printf(
        "lines %zu\ntext_bytes %llu\nopen_s %.6f\neditor_load_s %.6f\nopen_vs_load %.6f\n"
        "show_plain_s %.6f\nshow_coloured_s %.6f\ncoloured_vs_plain %.6f\n"
        "show_byte_views_s %.6f\nbyte_views_vs_coloured %.6f\nstartup_ms %.3f\n",
        lineCount, static_cast<unsigned long long>(textBytes), median(open), median(load),
        pairedRatio(open, load), median(plain), median(coloured), pairedRatio(coloured, plain),
        median(byteViews), pairedRatio(byteViews, coloured), median(startupMs));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string_view mode = argc > 1 ? argv[1] : "";
        if (argc == 4 && mode == "--startup-child") return startupChild(argc, argv);
        if (argc == 5 && mode == "--open-child") return openChild(argv);
        if (argc == 4 && mode == "--load-child") return loadChild(argv);
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvel_desktop_bench: %s\n", error.what());
        return 1;
    }
}
