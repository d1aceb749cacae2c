#pragma once

#include <Qsci/qsciscintilla.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/output_lines.h"
#include "shell/character_set.h"

class QFont;

namespace korvel::shell {

// The editor of the main window: a plain multi-line editor whose text is bytes. It runs in
// single-byte mode (unless its character set is UTF-8), so every byte value from 0 to 255 is one
// character, and in either mode every byte comes back out as it went in; only the line break is
// the program's, CR LF, which Enter inserts. Its own keys move the caret, select, delete with
// Backspace and Delete, and break lines; Tab types a TAB. Undo, Redo and the clipboard are keys
// of the window's menu commands.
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
    // Makes room for a text of about the given size before it arrives, so that appending it
    // piece by piece does not grow the editor's buffer again and again (each growth copies the
    // whole text). Never shrinks the buffer; the text itself is unchanged.
    void reserveBytes(std::size_t bytes);

    bool canUndo() const;
    bool canRedo() const;
    void emptyUndoBuffer();

    // The character set in which the editor reads its bytes (as single bytes or as UTF-8) and
    // in which typed, pasted and dropped characters become bytes and copied bytes characters.
    // A character the set cannot hold is not inserted: the handler is told of it instead.
    void setCharacterSet(CharacterSet set);
    CharacterSet characterSet() const { return characterSet_; }
    void setRefusedHandler(std::function<void(char32_t)> handler) { refused_ = std::move(handler); }

    // Fills the editor with a fresh text: while it lives, changes are not recorded for undo,
    // and when it ends the undo history is empty, so Undo cannot bring back an earlier text
    // nor take the new one apart, and the text counts as unchanged (the save point).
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
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
    QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;

  private:
    // The bytes that typed or pasted text becomes; nothing, after telling the handler, when
    // the character set cannot hold it.
    std::optional<std::string> insertable(const QString& text) const;
    // The bytes copied out of this editor, when source still holds the text they were copied as.
    std::optional<QByteArray> copiedBytes(const QMimeData* source) const;
    // The text that QScintilla itself makes into the given bytes.
    QString asOwnText(const std::string& bytes) const;

    void keepOnlyPlainEditingKeys();
    // Tab types a TAB, Ctrl+Tab moves the focus; true when event was one of them.
    bool typeTab(QKeyEvent* event);
    // Types a character as the bytes of the character set, or refuses it; true when done here.
    bool typeInCharacterSet(QKeyEvent* event);

    CharacterSet characterSet_ = CharacterSet::kWestern;
    std::function<void(char32_t)> refused_;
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
