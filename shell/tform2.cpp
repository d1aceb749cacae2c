#include "shell/tform2.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <algorithm>

#include "base/program_name.h"
#include "shell/window_font.h"
#include "shell/window_icon.h"

namespace korvel::shell {

TForm2* Form2 = nullptr;

namespace {

const QString kProgramVersionText =
    QString::fromUtf8(kProgramVersion.data(), static_cast<qsizetype>(kProgramVersion.size()));

// Character heights in pixels of the label fonts.
constexpr int kTitlePixels = 32;
constexpr int kAuthorPixels = 19;
constexpr int kCreditPixels = 16;
constexpr int kReasonPixels = 13;

}  // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("Form2");
    // A fixed border with the usual title-bar buttons; the size cannot be dragged.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setFixedSize(kAboutClientSize);
    setFont(windowFont());
    setWindowIcon(programIcon());
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);
    // Only the main window's closing ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    Label1 = addLabel("Label1", 8, 8, kTitlePixels, QString(), true);
    Label2 =
        addLabel("Label2", 24, 40, kWindowFontPixels, "Decompiler for Cueline compiled scripts.");
    Label3 = addLabel("Label3", 40, 88, kAuthorPixels, "For Cueline, by the Korvel developers");
    Label4 = addLabel("Label4", 56, 112, kCreditPixels,
                      "Concept, design, programming: Korvel developers");
    Label6 = addLabel("Label6", 56, 136, kCreditPixels, "Special thanx to");
    Label5 = addLabel("Label5", 80, 152, kCreditPixels, "The people behind the Cueline tool");
    Label13 =
        addLabel("Label13", 112, 168, kReasonPixels, "for their insights into the Cueline tool");
    Label7 = addLabel("Label7", 80, 184, kCreditPixels, "The writers of the scripting guides");
    Label9 = addLabel("Label9", 112, 200, kReasonPixels,
                      "for their insights into the scripting language");
    Label8 = addLabel("Label8", 80, 216, kCreditPixels, "Our testers in the Korvel community");
    Label10 = addLabel("Label10", 112, 232, kReasonPixels,
                       "for their support and feedback on the compiler");
    Label12 =
        addLabel("Label12", 88, 264, kReasonPixels, "Send your feedback to korvel@example.org");
    Label11 = addLabel("Label11", 112, 296, kWindowFontPixels, "Visit https://korvel.example.org");

    FormCreate(this);
}

QLabel* TForm2::addLabel(const char* name, int left, int top, int pixelSize, const QString& text,
                         bool bold) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(windowFont(pixelSize, bold));
    label->move(left, top);
    label->adjustSize();
    return label;
}

void TForm2::FormCreate(QObject*) {
    setWindowTitle("About " + kProgramVersionText);
    Label1->setText(kProgramVersionText);
    // Each label is exactly as large as its text.
    Label1->adjustSize();
}

void TForm2::ShowOver(const QWidget& mainWindow) {
    if (!placed_) {
        move(centredOver(mainWindow.frameGeometry(), outerSize(mainWindow)));
        placed_ = true;
    }
    // A minimised window stays an icon through show() and raise().
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

QSize TForm2::outerSize(const QWidget& mainWindow) const {
    // Before its first showing this window has no frame yet; the main window's frame, drawn by
    // the same desktop, is the best measure of the one it will get.
    if (testAttribute(Qt::WA_WState_Created) && frameGeometry().size() != size()) {
        return frameGeometry().size();
    }
    return size() + (mainWindow.frameGeometry().size() - mainWindow.geometry().size());
}

QPoint centredOver(const QRect& mainOuter, const QSize& aboutOuter) {
    // Integer division in C++ rounds toward zero, as the placement wants.
    const int left = mainOuter.left() + (mainOuter.width() - aboutOuter.width()) / 2;
    const int top = mainOuter.top() + (mainOuter.height() - aboutOuter.height()) / 2;
    return {std::max(left, 0), std::max(top, 0)};
}

}  // namespace korvel::shell
