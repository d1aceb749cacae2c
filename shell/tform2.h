#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

class QKeyEvent;
class QLabel;

namespace korvel::shell {

// The About window: the program's name and version, what it does, and its credits. Created
// once, hidden; Help > About shows it without blocking the main window.
class TForm2 : public QWidget {
  public:
    explicit TForm2(QWidget* parent = nullptr);

    void FormCreate(QObject* Sender);

    // Shows the window: centred over mainWindow the first time, where the user left it on every
    // later showing, and brought to the front when it is already shown, also out of its
    // minimised state.
    void ShowOver(const QWidget& mainWindow);

    // The labels, from top to bottom.
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label6;
    QLabel* Label5;
    QLabel* Label13;
    QLabel* Label7;
    QLabel* Label9;
    QLabel* Label8;
    QLabel* Label10;
    QLabel* Label12;
    QLabel* Label11;

  protected:
    // Escape closes the window, as it closes a dialog.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLabel* addLabel(const char* name, int left, int top, int pixelSize, const QString& text,
                     bool bold = false);
    QSize outerSize(const QWidget& mainWindow) const;

    bool placed_ = false;
};

// Where the About window's outer top left goes when it is first shown over a main window whose
// outer rectangle is mainOuter: centred on it, each half rounded toward zero, and never at a
// negative coordinate.
QPoint centredOver(const QRect& mainOuter, const QSize& aboutOuter);

// The client size of the About window, which the user cannot change.
inline constexpr QSize kAboutClientSize{489, 321};

extern TForm2* Form2;

}  // namespace korvel::shell
