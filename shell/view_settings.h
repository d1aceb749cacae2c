#pragma once

#include <QFont>
#include <QObject>
#include <functional>

#include "shell/character_set.h"

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace korvel::shell {

class SourceMemo;

// The View menu: how the editor shows its text (colouring, line numbers, a fold margin, the
// zoom, the classic look, the character set) and whether the window shows its status bar.
// The settings last for the run only, like everything else the program is set to.
class ViewSettings : public QObject {
  public:
    // Applies the defaults to the window and its editor: colouring, line numbers, the fold
    // margin and the status bar on, the system's fixed-width font at the window font's size,
    // Western characters.
    ViewSettings(QMainWindow& window, SourceMemo& memo);

    // Adds the View menu to the end of the menu bar.
    QMenu* addMenu(QMenuBar& bar);

    // Switches the editor's syntax colouring on or off: called with every change of what the
    // editor should show. The editor's font is set again after each call, since colouring may
    // bring fonts of its own.
    void setColouringSwitch(std::function<void(bool)> colouringSwitch);

    // What the editor shows now (the classic look turns the first three off).
    bool colouringShown() const;
    bool lineNumbersShown() const;
    bool foldMarginShown() const;
    bool classicLook() const { return classic_; }
    CharacterSet characterSet() const;
    // The font of the editor's text: the window font in the classic look, the system's
    // fixed-width one otherwise, in its Western copy for Western characters.
    QFont textFont() const;

    // The items of the menu, in order; the separators are ViewN1 to ViewN3.
    QMenu* View1 = nullptr;
    QAction* SyntaxColouring1 = nullptr;
    QAction* LineNumbers1 = nullptr;
    QAction* FoldBlocks1 = nullptr;
    QAction* ZoomIn1 = nullptr;
    QAction* ZoomOut1 = nullptr;
    QAction* NormalSize1 = nullptr;
    QAction* StatusBar1 = nullptr;
    QAction* ClassicLook1 = nullptr;
    QMenu* CharacterSet1 = nullptr;
    QAction* Western1 = nullptr;
    QAction* Utf81 = nullptr;

  private:
    // What the user chose for the editor, kept while the classic look hides it.
    struct Look {
        bool colouring = true;
        bool lineNumbers = true;
        bool foldMargin = true;
    };

    Look shown() const;
    void applyLook();
    void setClassicLook(bool classic);
    void setCharacterSet(CharacterSet set);
    void applyFont();
    void applyLineNumberWidth();
    void updateItems();
    void showRefused(char32_t character);

    QMainWindow& window_;
    SourceMemo& memo_;
    std::function<void(bool)> colouringSwitch_;
    Look chosen_;
    Look applied_{false, false, false};
    bool classic_ = false;
    int lineNumberDigits_ = 0;
};

}  // namespace korvel::shell
