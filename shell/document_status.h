#pragma once

#include <QObject>
#include <cstddef>
#include <string>

class QLabel;
class QStatusBar;

namespace korvel::shell {

class DocumentState;
class SourceMemo;

// The constants table in use, as the status bar tells of it.
struct ConstantsInUse {
    std::string path;
    std::size_t entries = 0;
    // False when the load ended in an error (shown on its own); the entries read before it
    // are the ones in use.
    bool complete = true;
    // The file has LF line ends without CR, so it was read as one line.
    bool readAsOneLine = false;
};

// The permanent fields of the main window's status bar: where the caret is ("Ln 12, Col 5"),
// what the document is ("Decoded from intro.ibi, 3 unknown codes", "Text file notes.txt",
// "Untitled", "Stopped: 1200 lines kept" after a decode or a load the user stopped), and the
// constants table in use ("constants.ini: 320 names", "mine.ini: not loaded", "mine.ini: 1
// name, read as one line"; its full path in the tip). Each follows its source by itself; only
// the constants table is told, whenever one is loaded.
class DocumentStatus : public QObject {
  public:
    DocumentStatus(QStatusBar& bar, const SourceMemo& memo, const DocumentState& document);

    void showConstants(const ConstantsInUse& constants);

  private:
    void showCaret();
    void showDocument();

    const SourceMemo& memo_;
    const DocumentState& document_;
    QLabel* caret_;
    QLabel* documentInfo_;
    QLabel* constantsInfo_;
};

}  // namespace korvel::shell
