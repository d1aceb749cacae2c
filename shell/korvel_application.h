#pragma once

#include <QApplication>

namespace korvel::shell {

// The application object. It keeps Qt from storing settings between runs. Every menu command
// already runs through runGuarded; notify() is the backstop for an error thrown anywhere else
// inside an event (an editor running out of memory on a huge paste, say), so that it too reaches
// the error box instead of ending the program.
class KorvelApplication : public QApplication {
  public:
    KorvelApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace korvel::shell
