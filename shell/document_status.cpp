#include "shell/document_status.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>

#include "shell/document_state.h"
#include "shell/source_memo.h"

namespace korvel::shell {
namespace {

// The fewest characters a field keeps when the window is narrow.
constexpr int kLeastCharacters = 4;

// A field of the status bar that gives up width when the window is narrow, showing its text
// shortened in the middle, so that long file names never set the window's smallest width.
class StatusField : public QLabel {
  public:
    StatusField(const char* name, QWidget* parent) : QLabel(parent) {
        setObjectName(name);
        setTextFormat(Qt::PlainText);
    }

    QSize minimumSizeHint() const override {
        return {fontMetrics().averageCharWidth() * kLeastCharacters,
                QLabel::minimumSizeHint().height()};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.drawText(area, static_cast<int>(alignment()),
                         fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
    }
};

QString fileNameOf(const std::string& path) {
    return QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName();
}

QString fullPathOf(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString counted(std::size_t count, const QString& one, const QString& many) {
    return QString::number(count) + " " + (count == 1 ? one : many);
}

}  // namespace

DocumentStatus::DocumentStatus(QStatusBar& bar, const SourceMemo& memo,
                               const DocumentState& document)
    : QObject(&bar),
      memo_(memo),
      document_(document),
      caret_(new StatusField("CaretPosition", &bar)),
      documentInfo_(new StatusField("DocumentInfo", &bar)),
      constantsInfo_(new StatusField("ConstantsInfo", &bar)) {
    bar.addPermanentWidget(documentInfo_);
    bar.addPermanentWidget(constantsInfo_);
    bar.addPermanentWidget(caret_);
    // Scintilla tells of every move of the caret, and of every change of text before it, here;
    // a scroll alone moves neither (and the column costs a walk along a line, which may be a
    // report of millions of unknown codes).
    connect(&memo_, &SourceMemo::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & (SourceMemo::SC_UPDATE_CONTENT | SourceMemo::SC_UPDATE_SELECTION))
            showCaret();
    });
    connect(&document_, &DocumentState::stateChanged, this, [this] { showDocument(); });
    showCaret();
    showDocument();
}

void DocumentStatus::showConstants(const ConstantsInUse& constants) {
    QString text = fileNameOf(constants.path) + ": ";
    QString tip = fullPathOf(constants.path);
    if (!constants.complete && constants.entries == 0) {
        text += "not loaded";
        tip += "\nNot loaded: floats are shown as numbers.";
    } else {
        text += counted(constants.entries, "name", "names");
        if (!constants.complete) {
            text += ", load stopped";
            tip += "\nThe load stopped at an error; the names read before it are used.";
        }
    }
    if (constants.readAsOneLine) {
        text += ", read as one line";
        tip += "\nIts lines end in LF without CR, so it was read as one line.";
    }
    constantsInfo_->setText(text);
    constantsInfo_->setToolTip(tip);
}

void DocumentStatus::showCaret() {
    const long position = memo_.SendScintilla(SourceMemo::SCI_GETCURRENTPOS);
    const long line = memo_.SendScintilla(SourceMemo::SCI_LINEFROMPOSITION, position);
    // The column as the editor shows it: a TAB reaches to the next tab stop.
    const long column = memo_.SendScintilla(SourceMemo::SCI_GETCOLUMN, position);
    caret_->setText(QString("Ln %1, Col %2").arg(line + 1).arg(column + 1));
}

void DocumentStatus::showDocument() {
    QString text = "Untitled";
    QString path;
    if (const auto kept = document_.keptLines()) {
        text = "Stopped: " + counted(*kept, "line", "lines") + " kept";
        if (const auto& script = document_.decodedFrom()) path = fullPathOf(*script);
    } else if (const auto& file = document_.path()) {
        text = "Text file " + fileNameOf(*file);
        path = fullPathOf(*file);
    } else if (const auto& script = document_.decodedFrom()) {
        const QString name = fileNameOf(*script);
        if (const auto unknown = document_.unknownCodes()) {
            text = "Decoded from " + name;
            if (*unknown > 0) text += ", " + counted(*unknown, "unknown code", "unknown codes");
        } else {
            text = "Decoded in part from " + name;
        }
        path = fullPathOf(*script);
    }
    documentInfo_->setText(text);
    documentInfo_->setToolTip(path);
}

}  // namespace korvel::shell
