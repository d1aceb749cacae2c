#include "shell/tform1.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>
#include <QStatusBar>
#include <algorithm>
#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>

#include "decoder/decompile.h"
#include "decoder/output_lines.h"
#include "base/file_io.h"
#include "base/program_name.h"
#include "base/script_path.h"
#include "shell/constants_choice.h"
#include "shell/byte_views.h"
#include "shell/document_status.h"
#include "shell/dropped_file.h"
#include "shell/error_box.h"
#include "shell/file_dialogs.h"
#include "shell/find_commands.h"
#include "shell/memo_feed.h"
#include "shell/script_lexer.h"
#include "shell/script_map.h"
#include "shell/source_memo.h"
#include "shell/standard_keys.h"
#include "shell/tform2.h"
#include "shell/view_settings.h"
#include "shell/window_font.h"
#include "shell/window_icon.h"

namespace korvel::shell {

TForm1* Form1 = nullptr;

namespace {

// Fixed allowances for the frame and menu bar, added to the client area whatever the desktop
// really draws. An outer size of 800 by 600 therefore means a client area of 792 by 555.
constexpr int kWidthMargin = 8;
constexpr int kHeightMargin = 45;
constexpr QSize kNormalOuterSize{800, 600};

const QString kUntitledTitle =
    QString::fromUtf8(kProgramVersion.data(), static_cast<qsizetype>(kProgramVersion.size()));

// Qt reads "[*]" in a window title as the place of a modified-mark; doubled, it shows as typed.
const QString kMarkPlace = "[*]";
QString literalTitle(QString title) { return title.replace(kMarkPlace, "[*][*]"); }

// The size of a regular file; nothing for anything else (a FIFO, a device), whose size says
// nothing of what it will give.
std::optional<std::uint64_t> regularFileSize(const FileDescriptor& file) {
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

// How much text a file of the given size probably gives, for sizing the editor's buffer
// before it arrives: times `per` eighths, never beyond the capacity. A realistic script decodes
// to about as many bytes as it has (a statement's code and members take about as many bytes as
// its line has characters); a text file grows only by the CR put before each lone LF.
std::size_t expectedTextSize(std::optional<std::uint64_t> fileSize, std::uint64_t eighths,
                             std::size_t capacity) {
    if (!fileSize) return 0;
    const std::uint64_t expected = *fileSize / 8 * eighths + *fileSize % 8 * eighths / 8;
    return static_cast<std::size_t>(std::min<std::uint64_t>(expected, capacity));
}

// What the progress of reading file shows: the action and the file's name, and how far the
// file has been read, which is where the descriptor stands (a FIFO cannot tell).
FeedProgress progressOf(const FileDescriptor& file, const QString& action,
                        const std::string& path, std::optional<std::uint64_t> totalBytes) {
    const QString name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName();
    const int fd = file.get();
    auto bytesRead = [fd]() -> std::optional<std::uint64_t> {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at < 0) return std::nullopt;
        return static_cast<std::uint64_t>(at);
    };
    return {action + " " + name, bytesRead, totalBytes};
}

// The lines of the editor's text that end in a line break, and a last one that does not.
std::size_t wholeLines(SourceMemo& memo) {
    const std::string_view text = memo.bytes();
    const auto lines = static_cast<std::size_t>(memo.lines());
    return text.empty() || text.ends_with('\n') ? lines - 1 : lines;
}

// A decoded script's text, in eighths of the script's size.
constexpr std::uint64_t kDecodedEighths = 8;
// A text file's text, in eighths of its size: lines of 32 characters or more, ending in LF.
constexpr std::uint64_t kTextEighths = 9;

}  // namespace

TForm1::TForm1(Startup startup, QWidget* parent)
    : QMainWindow(parent), startup_(std::move(startup)) {
    setObjectName("Form1");
    setFont(windowFont());
    setWindowIcon(programIcon());

    // The area below the menu bar, in the desktop's workspace colour where the editor leaves
    // any of it uncovered.
    clientArea_ = new QWidget(this);
    clientArea_->setObjectName("ClientArea");
    clientArea_->setBackgroundRole(QPalette::Dark);
    clientArea_->setAutoFillBackground(true);
    clientArea_->installEventFilter(this);
    setCentralWidget(clientArea_);

    sourcememo = new SourceMemo(windowFont(), clientArea_);
    sourcememo->setObjectName("sourcememo");
    sourcememo->move(0, 0);
    sourcememo->setFocus();
    sourcememo->viewport()->installEventFilter(this);
    lexer_ = new ScriptLexer(this);
    setColouring(true);
    setAcceptDrops(true);
    findCommands_ = new FindCommands(*this, *sourcememo);
    byteViews = new ByteViews(*sourcememo, *clientArea_, [this] { FormResize(this); });

    document_ = new DocumentState(*sourcememo, this);
    connect(document_, &DocumentState::stateChanged, this,
            [this] { setWindowModified(document_->isChanged()); });
    statusBar()->setObjectName("StatusBar1");
    status_ = new DocumentStatus(*statusBar(), *sourcememo, *document_);
    constantsChoice_ = new ConstantsChoice(*this, *status_);

    buildMenu();
    OpenDialog1 = makeOpenDialog(this);
    SaveDialog1 = makeSaveDialog(this);
    placeAtNormalSize();

    runGuarded(this, [this] { FormCreate(this); });
}

TForm1::~TForm1() = default;

void TForm1::buildMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    // The menu bar stays in the window, where the margins expect it.
    MainMenu1->setNativeMenuBar(false);

    File1 = addMenu("File1", "&File");
    Open1 = addCommand(File1, "Open1", "&New", &TForm1::Open1Click);
    Open2 = addCommand(File1, "Open2", "&Open", &TForm1::Open2Click);
    Save1 = addCommand(File1, "Save1", "&Save", &TForm1::Save1Click);
    Saveas1 = addCommand(File1, "Saveas1", "Save &as", &TForm1::Saveas1Click);
    N4 = addSeparator(File1, "N4");
    ConstantsTable1 =
        addCommand(File1, "ConstantsTable1", "Cons&tants Table...", &TForm1::ConstantsTable1Click);
    N5 = addSeparator(File1, "N5");
    Exit1 = addCommand(File1, "Exit1", "E&xit", &TForm1::Exit1Click);

    Edit1 = addMenu("Edit1", "&Edit");
    Undo1 = addCommand(Edit1, "Undo1", "&Undo", &TForm1::Undo1Click);
    Redo1 = addCommand(Edit1, "Redo1", "&Redo", &TForm1::Redo1Click);
    N3 = addSeparator(Edit1, "N3");
    Cut1 = addCommand(Edit1, "Cut1", "C&ut", &TForm1::Cut1Click);
    Copy1 = addCommand(Edit1, "Copy1", "&Copy", &TForm1::Copy1Click);
    Paste1 = addCommand(Edit1, "Paste1", "&Paste", &TForm1::Paste1Click);
    SelectAll1 = addCommand(Edit1, "SelectAll1", "Se&lect All", &TForm1::SelectAll1Click);
    findCommands_->addCommands(Edit1);
    connect(Edit1, &QMenu::aboutToShow, this,
            [this] { runGuarded(this, [this] { Edit1Click(Edit1); }); });

    viewSettings = new ViewSettings(*this, *sourcememo);
    // View > Syntax Colouring puts the lexer on the editor and takes it off.
    viewSettings->setColouringSwitch([this](bool on) { setColouring(on); });
    View1 = viewSettings->addMenu(*MainMenu1);
    // After what the window shows, before the character set.
    byteViews->addItems(*View1, View1->findChild<QAction*>("ViewN3"));

    Help1 = addMenu("Help1", "&Help");
    Help2 = Help1->addAction("H&elp");
    Help2->setObjectName("Help2");
    Help2->setEnabled(false);
    N2 = addSeparator(Help1, "N2");
    About1 = addCommand(Help1, "About1", "A&bout...", &TForm1::About1Click);

    assignMenuKeys(*this);
}

QMenu* TForm1::addMenu(const char* name, const char* caption) {
    QMenu* menu = MainMenu1->addMenu(caption);
    menu->setObjectName(name);
    return menu;
}

QAction* TForm1::addCommand(QMenu* menu, const char* name, const char* caption, Handler handler) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    // Every command runs through the guard, which shows whatever error ends it.
    connect(action, &QAction::triggered, this, [this, action, handler] {
        runGuarded(this, [this, action, handler] { (this->*handler)(action); });
    });
    return action;
}

QAction* TForm1::addSeparator(QMenu* menu, const char* name) {
    QAction* separator = menu->addSeparator();
    separator->setObjectName(name);
    return separator;
}

void TForm1::placeAtNormalSize() {
    setOuterSize(kNormalOuterSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

int TForm1::OuterWidth() const { return clientArea_->width() + kWidthMargin; }

int TForm1::OuterHeight() const {
    return clientArea_->height() + statusBarHeight() + kHeightMargin;
}

int TForm1::statusBarHeight() const {
    // Asked of the window itself, which need not be shown yet.
    return statusBar()->isVisibleTo(this) ? statusBar()->height() : 0;
}

void TForm1::setOuterSize(QSize outer) {
    const QSize area = outer - QSize(kWidthMargin, kHeightMargin);
    // The menu bar's height depends on the window's width (it may wrap), so measure the area
    // the layout gives and correct once. A hidden window is laid out again only when asked,
    // hence each invalidate: without them a status bar's height would come off the editor.
    resize(area.width(), area.height() + MainMenu1->sizeHint().height());
    layout()->invalidate();
    layout()->activate();
    resize(size() + (outer - QSize(OuterWidth(), OuterHeight())));
    layout()->invalidate();
    layout()->activate();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == clientArea_ && event->type() == QEvent::Resize) FormResize(this);
    // A file dragged over the editor opens the file, instead of the editor pasting its name.
    // (The filter also sees the client area's events while the editor is still being made.)
    if (sourcememo != nullptr && watched == sourcememo->viewport() && handleFileDrag(event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::handleFileDrag(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // False lets other drags, such as selected text, go on to their usual handling.
            if (!droppedFilePath(drag->mimeData())) return false;
            // Copy tells the source to keep its file; a move could make it delete the original.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<std::string> path = droppedFilePath(drop->mimeData());
            if (!path) return false;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // path is captured by reference, so this holds only while runGuarded calls the lambda
            // before it returns.
            runGuarded(this, [this, &path] { FormDragDrop(*path); });
            return true;
        }
        default:
            return false;
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!handleFileDrag(event)) QMainWindow::dragEnterEvent(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    if (!handleFileDrag(event)) QMainWindow::dragMoveEvent(event);
}

void TForm1::dropEvent(QDropEvent* event) {
    if (!handleFileDrag(event)) QMainWindow::dropEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A window closed while a decode or a load fills the editor would free what the worker
    // still reads (the constants); the window stays until the text is in.
    if (filling_) {
        event->ignore();
        return;
    }
    // A save asked for here that fails shows its error, and the window stays.
    bool closing = false;
    runGuarded(this, [this, &closing] { closing = mayReplaceDocument(); });
    if (!closing) {
        event->ignore();
        return;
    }
    FormClose(this);
    event->accept();
}

// The document -----------------------------------------------------------------------------

void TForm1::setColouring(bool on) {
    if (on == colouring()) return;
    if (on) {
        lexer_->attach(*sourcememo);
    } else {
        lexer_->detach();
    }
}

bool TForm1::colouring() const { return sourcememo->lexer() == lexer_; }

void TForm1::setUntitled() {
    document_->setUntitled();
    setWindowTitle(kUntitledTitle + kMarkPlace);
}

void TForm1::setTitled(const std::string& path) {
    document_->setTitled(path);
    setWindowTitle(literalTitle(kUntitledTitle + " <" +
                                QFile::decodeName(QByteArray::fromStdString(path)) + ">") +
                   kMarkPlace);
}

const ConstantsTable& TForm1::constants() const { return constantsChoice_->table(); }

QString TForm1::windowTitle() const {
    QString title = QMainWindow::windowTitle();
    if (title.endsWith(kMarkPlace)) title.chop(kMarkPlace.size());
    return title.replace("[*][*]", kMarkPlace);
}

// setTitled always adds a suffix, so a titled window can never equal the bare title.
bool TForm1::isUntitled() const { return windowTitle() == kUntitledTitle; }

bool TForm1::mayReplaceDocument() {
    return document_->mayReplace(this, [this] { SaveDocument(); });
}

void TForm1::clearText(bool decodeFollows) {
    // The margin and the pane let go of the last decode before its text goes.
    byteViews->setScript(nullptr, decodeFollows);
    status_->clearCut();
    SourceMemo::FreshText fresh(*sourcememo);
    sourcememo->clearBytes();
}

void TForm1::openChosenFile(const std::string& path) {
    if (isCompiledScriptPath(path)) {
        // Opened as the decoder opens a script, with the same error when it does not open.
        FileDescriptor script = openForReading(path);
        clearText(true);
        setUntitled();
        decodeScript(script, path);
        return;
    }
    FileDescriptor file = openTextFile(path);
    clearText();
    setUntitled();
    if (loadText(file, path)) {
        setTitled(path);
    } else {
        document_->setStopped(0);
    }
}

void TForm1::decodeScript(FileDescriptor& file, const std::string& path) {
    SourceMemo::FreshText fresh(*sourcememo);
    const std::optional<std::uint64_t> totalBytes = regularFileSize(file);
    // The lines decoded before an error stay in the editor; the error goes on to the box, and
    // the document is what was decoded in part, with no count of unknown codes.
    document_->setDecoded(path, std::nullopt);
    // Where each line came from, for the byte views; the stamp tells them later whether the
    // file is still the one decoded.
    auto map = std::make_shared<ScriptMap>();
    map->path = path;
    map->stamp = FileStamp::of(file.get());
    // The script is read on the worker only, through the descriptor opened here.
    ScriptFile script = ScriptFile::fromDescriptor(file.get());
    std::size_t unknownCodes = 0;
    const Filling filling(filling_);
    const ScriptLexer::ArrivingText arriving(*lexer_);
    FeedEnd end = FeedEnd::kComplete;
    try {
        end = feedMemo(*this, *sourcememo, progressOf(file, "Decoding", path, totalBytes),
                       expectedTextSize(totalBytes, kDecodedEighths, startup_.memoCapacity),
                       [&](LineSink& sink) {
                           BreakCountingSink counted(sink);
                           OutputLines lines(counted);
                           lines.setCapacity(startup_.memoCapacity);
                           try {
                               unknownCodes =
                                   DecompileScript(script, path, lines, constants(), &map->lines);
                           } catch (...) {
                               measureShownLines(*map, counted, lines.count(), file.get(),
                                                 constants());
                               throw;
                           }
                           measureShownLines(*map, counted, lines.count(), file.get(), constants());
                       });
    } catch (const ReadBeyondEndError& error) {
        byteViews->setScript(map);
        status_->showCut(error.blockOffset(), error.fileEnd());
        throw;
    } catch (...) {
        byteViews->setScript(map);
        throw;
    }
    byteViews->setScript(map);
    // Stopped, the decode keeps its lines as after an error, without the error box.
    if (end == FeedEnd::kStopped) {
        document_->setStopped(wholeLines(*sourcememo));
        return;
    }
    document_->setDecoded(path, unknownCodes);
}

bool TForm1::loadText(FileDescriptor& file, const std::string& path) {
    SourceMemo::FreshText fresh(*sourcememo);
    sourcememo->clearBytes();
    const std::optional<std::uint64_t> totalBytes = regularFileSize(file);
    const Filling filling(filling_);
    const ScriptLexer::ArrivingText arriving(*lexer_);
    FeedEnd end = FeedEnd::kComplete;
    try {
        end = feedMemo(*this, *sourcememo, progressOf(file, "Loading", path, totalBytes),
                       expectedTextSize(totalBytes, kTextEighths, startup_.memoCapacity),
                       [&](LineSink& sink) {
                           loadTextFile(file, path, startup_.memoCapacity, sink);
                       });
    } catch (...) {
        // A text that did not load leaves the editor empty, not holding part of the file.
        sourcememo->clearBytes();
        throw;
    }
    // Stopped, as after an error: part of a file must not become the document that Save
    // writes back over the whole.
    if (end == FeedEnd::kStopped) sourcememo->clearBytes();
    return end == FeedEnd::kComplete;
}

// The commands ------------------------------------------------------------------------------

void TForm1::Open1Click(QObject*) {
    if (!mayReplaceDocument()) return;
    setUntitled();
    clearText();
}

void TForm1::Open2Click(QObject*) {
    if (!mayReplaceDocument()) return;
    const std::optional<std::string> path = OpenDialog1->Execute("*.ibi;*.txt");
    if (!path) return;
    openChosenFile(*path);
}

void TForm1::Save1Click(QObject*) { SaveDocument(); }

void TForm1::SaveDocument() {
    if (isUntitled() || !document_->path()) {
        Saveas1Click(this);
        return;
    }
    saveTextFile(*document_->path(), sourcememo->bytes());
    document_->markUnchanged();
}

void TForm1::Saveas1Click(QObject*) {
    const std::optional<std::string> path = SaveDialog1->Execute(document_->suggestedSaveName());
    if (!path) return;
    saveTextFile(*path, sourcememo->bytes());
    setTitled(*path);
    document_->markUnchanged();
}

void TForm1::ConstantsTable1Click(QObject*) {
    if (!constantsChoice_->chooseAnother()) return;
    // A decoded script shown as it was decoded is decoded again with the new names, the way
    // File > Open decodes it. An edited text is the user's and stays as it is.
    const std::optional<std::string> script = document_->decodedFrom();
    if (script && !document_->isChanged()) openChosenFile(*script);
}

void TForm1::Exit1Click(QObject*) { close(); }

void TForm1::Edit1Click(QObject*) {
    Undo1->setEnabled(sourcememo->canUndo());
    Redo1->setEnabled(sourcememo->canRedo());
}

void TForm1::Undo1Click(QObject*) { sourcememo->undo(); }

void TForm1::Redo1Click(QObject*) { sourcememo->redo(); }

void TForm1::Cut1Click(QObject*) { sourcememo->cut(); }

void TForm1::Copy1Click(QObject*) { sourcememo->copy(); }

void TForm1::Paste1Click(QObject*) { sourcememo->paste(); }

void TForm1::SelectAll1Click(QObject*) { sourcememo->selectAll(); }

void TForm1::About1Click(QObject*) {
    if (Form2) Form2->ShowOver(*this);
}

// The window's own events -------------------------------------------------------------------

void TForm1::FormCreate(QObject*) {
    WidthMargin = kWidthMargin;
    sourcememo->resize(OuterWidth() - WidthMargin, sourcememo->height());
    HeightMargin = kHeightMargin;
    sourcememo->resize(sourcememo->width(), OuterHeight() - HeightMargin - statusBarHeight());
    setUntitled();
    // A table that does not load is reported on its own and stops nothing.
    constantsChoice_->loadAtStartup(startup_.constantsPath);
    if (startup_.path) openChosenFile(*startup_.path);
}

void TForm1::FormResize(QObject*) {
    sourcememo->resize(OuterWidth() - WidthMargin,
                       OuterHeight() - HeightMargin - statusBarHeight());
    byteViews->shareRoom();
    findCommands_->shareRoom();
}

void TForm1::FormClose(QObject*) { constantsChoice_->release(); }

void TForm1::FormDragDrop(const std::string& path) {
    if (!mayReplaceDocument()) return;
    openChosenFile(path);
}

}  // namespace korvel::shell
