#pragma once

#include <QMainWindow>
#include <QSize>
#include <cstddef>
#include <optional>
#include <string>

#include "constants/constants_table.h"
#include "shell/document_state.h"
#include "shell/text_files.h"

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMenu;
class QMenuBar;

namespace korvel {
class FileDescriptor;
}  // namespace korvel

namespace korvel::shell {

class ConstantsChoice;
class DocumentStatus;
class FileDialog;
class FindCommands;
class ScriptLexer;
class SourceMemo;
class ViewSettings;

// What the main window is given at start-up.
struct Startup {
    // The first command-line argument, exactly as the system passed it: bytes, not text.
    std::optional<std::string> path;
    // The constants file to load; without it, the default one (see table_location.h).
    std::optional<std::string> constantsPath;
    // The most text, in bytes, that a load or a decode puts into the editor.
    std::size_t memoCapacity = kMemoCapacity;
};

// The main window: a menu bar over the editor, a status bar below it. The title names the
// document: "Korvel v1.0" alone is an untitled one, "Korvel v1.0 <path>" the file that
// File > Save writes; a "*" after it shows that the text changed since it was last loaded,
// decoded, saved or made new.
class TForm1 : public QMainWindow {
  public:
    // Builds the window at its normal size, centred, and runs FormCreate; an error there is
    // shown in the error box and ends FormCreate, not the window.
    explicit TForm1(Startup startup = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // The menu commands.
    void Open1Click(QObject* Sender);
    void Open2Click(QObject* Sender);
    void Save1Click(QObject* Sender);
    void SaveDocument();
    void Saveas1Click(QObject* Sender);
    void ConstantsTable1Click(QObject* Sender);
    void Exit1Click(QObject* Sender);
    void Edit1Click(QObject* Sender);
    void Undo1Click(QObject* Sender);
    void Redo1Click(QObject* Sender);
    void Cut1Click(QObject* Sender);
    void Copy1Click(QObject* Sender);
    void Paste1Click(QObject* Sender);
    void SelectAll1Click(QObject* Sender);
    void About1Click(QObject* Sender);

    // The window's own events.
    void FormCreate(QObject* Sender);
    void FormResize(QObject* Sender);
    void FormClose(QObject* Sender);
    // A file dropped onto the window, from a file manager: opened as File > Open opens the
    // file chosen in its dialog.
    void FormDragDrop(const std::string& path);

    // The outer size, from which the margins are taken: the area below the menu bar plus the
    // margins. The editor fills that area exactly at every size, less the status bar's height
    // while the status bar is shown.
    int OuterWidth() const;
    int OuterHeight() const;
    // Resizes the window to the given outer size.
    void setOuterSize(QSize outer);

    // The file of a titled document, kept beside the title because a file name may itself
    // hold "<" or ">"; nothing for an untitled one.
    const std::optional<std::string>& documentPath() const { return document_->path(); }
    const DocumentState& document() const { return *document_; }
    // The title as it names the document, without the place of the change mark that the
    // window's own title holds ("[*]", which QWidget::windowTitle() reports as it was set).
    QString windowTitle() const;
    const ConstantsTable& constants() const;
    const ConstantsChoice& constantsChoice() const { return *constantsChoice_; }

    // Syntax colouring of the editor, on from the start: on, the script lexer colours the text
    // and gives its blocks fold levels; off, the editor has its plain look.
    void setColouring(bool on);
    bool colouring() const;

    int WidthMargin = 0;
    int HeightMargin = 0;

    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* Open1;
    QAction* Open2;
    QAction* Save1;
    QAction* Saveas1;
    QAction* N4;
    QAction* ConstantsTable1;
    QAction* N5;
    QAction* Exit1;
    QMenu* Edit1;
    QAction* Undo1;
    QAction* Redo1;
    QAction* N3;
    QAction* Cut1;
    QAction* Copy1;
    QAction* Paste1;
    QAction* SelectAll1;
    QMenu* View1;
    QMenu* Help1;
    QAction* Help2;
    QAction* N2;
    QAction* About1;
    FileDialog* OpenDialog1;
    FileDialog* SaveDialog1;
    SourceMemo* sourcememo = nullptr;
    ViewSettings* viewSettings = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    using Handler = void (TForm1::*)(QObject*);

    void buildMenu();
    QMenu* addMenu(const char* name, const char* caption);
    QAction* addCommand(QMenu* menu, const char* name, const char* caption, Handler handler);
    QAction* addSeparator(QMenu* menu, const char* name);
    void placeAtNormalSize();

    void setUntitled();
    void setTitled(const std::string& path);
    bool isUntitled() const;
    void clearText();
    // Opens a file the user chose, or the one named on the command line: the file is opened
    // first, so that a name that reaches no file leaves the document as it was; then the
    // document becomes untitled and the file is decoded or loaded as text (and then titled).
    void openChosenFile(const std::string& path);
    // Whether the document may be replaced: asks about unsaved changes (see DocumentState).
    bool mayReplaceDocument();
    // The height the status bar takes from the area below the menu bar: none while hidden.
    int statusBarHeight() const;
    // Handles the drag events of the window and of the editor; true when the event was a drag
    // carrying a local file.
    bool handleFileDrag(QEvent* event);
    void decodeScript(FileDescriptor& file, const std::string& path);
    // False when the user stopped the load, which leaves the editor empty.
    bool loadText(FileDescriptor& file, const std::string& path);

    // Set while a decode or a load fills the editor from its worker thread.
    class Filling {
      public:
        explicit Filling(bool& filling) : filling_(filling) { filling_ = true; }
        Filling(const Filling&) = delete;
        Filling& operator=(const Filling&) = delete;
        ~Filling() { filling_ = false; }

      private:
        bool& filling_;
    };
    bool filling_ = false;

    Startup startup_;
    ConstantsChoice* constantsChoice_;
    DocumentState* document_;
    DocumentStatus* status_;
    QWidget* clientArea_;
    FindCommands* findCommands_ = nullptr;
    ScriptLexer* lexer_;
};

extern TForm1* Form1;

}  // namespace korvel::shell
