#pragma once

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <optional>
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
    // The decode was cut short: where, in a field of its own beside the document's ("Cut at
    // block 0x1F4; file ends at 0x203"), the block being read (none while the file header was)
    // and the end of the file. The field is there until the next decode.
    void showCut(std::optional<std::uint64_t> blockOffset, std::uint64_t fileEnd);
    void clearCut();

  private:
    void showCaret();
    void showDocument();

    const SourceMemo& memo_;
    const DocumentState& document_;
    QLabel* caret_;
    QLabel* documentInfo_;
    QLabel* constantsInfo_;
    QLabel* cutInfo_;
};

}  // namespace korvel::shell
