#pragma once

#include <sys/resource.h>

#include <QTest>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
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
using korvel::testing::inChild;
using korvel::testing::namesIn;
using korvel::testing::ObeyFilePermissions;
using korvel::testing::readFile;
using korvel::testing::writeFile;

// Keeps a test of a FIFO from hanging when the code under test waits on the FIFO for the other
// end: if the test has not ended after a few seconds, this opens the other end itself (and
// reads what is written there to its end), and rescued() says so, so that the test fails
// instead of waiting forever.
class FifoRescue {
  public:
    enum End { kReader, kWriter };  // the end the rescue opens
    FifoRescue(std::string path, End end);
    FifoRescue(const FifoRescue&) = delete;
    FifoRescue& operator=(const FifoRescue&) = delete;
    ~FifoRescue();
    bool rescued() const;

  private:
    void watch();

    const std::string path_;
    const End end_;
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    bool ending_ = false;
    bool rescued_ = false;
    std::thread watcher_;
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
