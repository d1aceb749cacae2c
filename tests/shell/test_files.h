#pragma once

#include <sys/resource.h>

#include <QTest>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "shell/korvel_application.h"
#include "tests/support/file_faults.h"
#include "tests/support/temp_dir.h"

namespace korvel::shell {
class TForm1;
}

namespace korvel::shell::testing {

using korvel::testing::TempDir;

// The title of an untitled document.
inline const QString kUntitled = "Korvel v1.0";
// The editor's whole text, as bytes.
std::string textOf(const TForm1& form);

using korvel::testing::fileExists;
using korvel::testing::FileSizeLimit;
using korvel::testing::namesIn;
using korvel::testing::ObeyFilePermissions;
using korvel::testing::readFile;
using korvel::testing::writeFile;

}  // namespace korvel::shell::testing

// The test program's main(): the program's own application object, so that its settings and
// its backstop for errors are those of korvel itself.
#define KORVEL_SHELL_TEST_MAIN(TestClass)                         \
    int main(int argc, char** argv) {                             \
        korvel::shell::KorvelApplication application(argc, argv); \
        QCoreApplication::setApplicationName("Korvel");           \
        TestClass test;                                           \
        return QTest::qExec(&test, argc, argv);                   \
    }
