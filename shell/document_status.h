#pragma once

#include <QObject>
#include <cstdint>
#include <optional>
#include <string>

class QLabel;
class QStatusBar;

namespace korvel {
class ConstantsTable;
}

namespace korvel::shell {

class DocumentState;
class SourceMemo;

// The permanent fields of the main window's status bar: where the caret is ("Ln 12, Col 5"),
// what the document is ("Decoded from intro.ibi, 3 unknown codes", "Text file notes.txt",
// "Untitled", "Stopped: 1200 lines kept" after a decode or a load the user stopped), and the
// constants table in use ("constants.ini: 320 names"). Each follows its source by itself; only
// the constants table is told, once it is loaded.
class DocumentStatus : public QObject {
  public:
    DocumentStatus(QStatusBar& bar, const SourceMemo& memo, const DocumentState& document);

    // The table loaded from path, with its number of entries.
    void showConstants(const std::string& path, const ConstantsTable& table);
    // The table at path did not load (its error was shown on its own).
    void showConstantsNotLoaded(const std::string& path);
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
