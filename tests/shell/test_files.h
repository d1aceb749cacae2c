#pragma once

#include <sys/resource.h>

#include <QTest>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "shell/korvel_application.h"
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

std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view bytes);
bool fileExists(const std::string& path);
// The names in folder, sorted, without "." and "..".
std::vector<std::string> namesIn(const std::string& folder);
// While it lives, the process obeys file permissions even when run as root (it drops the
// capabilities that override them from its effective set), so a read-only folder refuses.
class ObeyFilePermissions {
  public:
    ObeyFilePermissions();
    ObeyFilePermissions(const ObeyFilePermissions&) = delete;
    ObeyFilePermissions& operator=(const ObeyFilePermissions&) = delete;
    ~ObeyFilePermissions();
    // False when the process could not give up its override (then the test cannot run).
    bool obeyed() const { return obeyed_; }

  private:
    bool obeyed_ = false;
    bool restore_ = false;
};

// While it lives, no file of this process can grow beyond bytes: a write past that falls short,
// as on a full disk (the signal that would end the process is ignored).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes);
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit();

  private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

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
