#include "shell/program.h"

#include <QString>
#include <memory>

#include "shell/error_box.h"
#include "shell/korvel_application.h"
#include "shell/tform2.h"

namespace korvel::shell {

int runProgram(int& argc, char** argv, const Startup& startup,
               const std::function<void(TForm1&)>& beforeShow) {
    // Qt sees the program's name alone. Given the whole command line, it would act on its own
    // options wherever they stand: "-platform bogus" after the file ends the program before
    // any window, and a file named "-reverse" would mirror the window instead of being opened.
    // Qt holds on to these for the application's whole life, which they outlast here.
    static char fallbackName[] = "korvel";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
    KorvelApplication application(qtArgc, qtArgv);
    QCoreApplication::setApplicationName(
        QString::fromUtf8(kApplicationTitle.data(), kApplicationTitle.size()));

    // The window created first is the main window: closing it ends the program.
    const auto mainWindow = std::make_unique<TForm1>(startup);
    Form1 = mainWindow.get();
    const auto aboutWindow = std::make_unique<TForm2>();
    Form2 = aboutWindow.get();

    if (beforeShow) beforeShow(*Form1);
    Form1->showMaximized();
    application.exec();
    Form2 = nullptr;
    Form1 = nullptr;
    return 0;
}

}  // namespace korvel::shell
