#pragma once

#include <Qsci/qsciscintilla.h>

#include <string_view>

#include "decoder/output_lines.h"

class QFont;

namespace korvel::shell {

// The editor of the main window: a plain multi-line editor whose text is bytes. It runs in
// single-byte mode, so every byte value from 0 to 255 is one character and comes back out as
// it went in; only the line break is the program's, CR LF, which Enter inserts. Its own keys
// move the caret, select, delete with Backspace and Delete, and break lines; Tab types a TAB.
// Undo, Redo and the clipboard are keys of the window's menu commands.
class SourceMemo : public QsciScintilla {
  public:
    explicit SourceMemo(const QFont& font, QWidget* parent = nullptr);

    // The whole text, exactly as held. The view is valid until the text next changes.
    std::string_view bytes() const;
    // Replaces the whole text.
    void setBytes(std::string_view text);
    // Adds text at the end, leaving the caret and the view where they are.
    void appendBytes(std::string_view text);
    void clearBytes();

    bool canUndo() const;
    bool canRedo() const;
    void emptyUndoBuffer();

    // Fills the editor with a fresh text: while it lives, changes are not recorded for undo,
    // and when it ends the undo history is empty, so Undo cannot bring back an earlier text
    // nor take the new one apart.
    class FreshText {
      public:
        explicit FreshText(SourceMemo& memo);
        FreshText(const FreshText&) = delete;
        FreshText& operator=(const FreshText&) = delete;
        ~FreshText();

      private:
        SourceMemo& memo_;
        const long eventMask_;
    };

  protected:
    // Tab inserts a TAB and Shift+Tab does nothing; Ctrl+Tab and Ctrl+Shift+Tab move the focus.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void keepOnlyPlainEditingKeys();
};

// Hands the text of OutputLines or of a text file straight to the editor.
class MemoSink final : public LineSink {
  public:
    explicit MemoSink(SourceMemo& memo) : memo_(memo) {}
    void clear() override { memo_.clearBytes(); }
    void write(std::string_view bytes) override { memo_.appendBytes(bytes); }

  private:
    SourceMemo& memo_;
};

}  // namespace korvel::shell
