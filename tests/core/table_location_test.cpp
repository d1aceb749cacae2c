// Where the constants table is looked for when none is named: the user's own table first
// (XDG_CONFIG_HOME, else HOME), then the one beside the running executable.

#include "constants/table_location.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace korvel {
namespace {

using testing::TempDir;

TEST(TableLocation, UserTableComesFromXdgConfigHomeElseHome) {
    const struct {
        const char* xdgConfigHome;
        const char* home;
        std::optional<std::string> expected;
    } cases[] = {
        {"/cfg", "/home/u", "/cfg/korvel/constants.ini"},
        {"/cfg/", "/home/u", "/cfg/korvel/constants.ini"},
        {"/", "/home/u", "/korvel/constants.ini"},
        // Unset, empty or relative: ignored, as the base-directory rules say.
        {nullptr, "/home/u", "/home/u/.config/korvel/constants.ini"},
        {"", "/home/u", "/home/u/.config/korvel/constants.ini"},
        {"cfg", "/home/u", "/home/u/.config/korvel/constants.ini"},
        {nullptr, "/home/u/", "/home/u/.config/korvel/constants.ini"},
        {nullptr, "/", "/.config/korvel/constants.ini"},
        // No absolute folder to take it from: there is no user table.
        {nullptr, nullptr, std::nullopt},
        {"", "", std::nullopt},
        {"cfg", "home", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string shown = std::string(c.xdgConfigHome ? c.xdgConfigHome : "(unset)") +
                                  ", " + (c.home ? c.home : "(unset)");
        EXPECT_EQ(userConstantsPath(c.xdgConfigHome, c.home), c.expected) << shown;
    }
}

// Sets XDG_CONFIG_HOME for one test and puts back what it was.
class XdgConfigHome {
  public:
    explicit XdgConfigHome(const std::string& value) {
        if (const char* old = ::getenv("XDG_CONFIG_HOME")) old_ = old;
        ::setenv("XDG_CONFIG_HOME", value.c_str(), 1);
    }
    ~XdgConfigHome() {
        if (old_) {
            ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }

  private:
    std::optional<std::string> old_;
};

TEST(TableLocation, UserTableWinsWheneverItsNameExists) {
    TempDir config;
    const XdgConfigHome xdg(config.path());
    const std::string user = config.file("korvel/constants.ini");
    const std::string beside = constantsPathBesideExecutable();

    EXPECT_EQ(defaultConstantsPath(), beside) << "no korvel folder";
    std::filesystem::create_directory(config.file("korvel"));
    EXPECT_EQ(defaultConstantsPath(), beside) << "an empty korvel folder";

    config.write("korvel/constants.ini", "3,THREE\r\n");
    EXPECT_EQ(defaultConstantsPath(), user);

    // A link that leads nowhere is still the user's choice: its "File not found" is the error
    // to see, not a silent fallback to another table.
    std::filesystem::remove(user);
    std::filesystem::create_symlink(config.file("nowhere.ini"), user);
    EXPECT_EQ(defaultConstantsPath(), user);

    // A folder in the way ("korvel" is a file): no user table can be there.
    std::filesystem::remove_all(config.file("korvel"));
    config.write("korvel", "");
    EXPECT_EQ(defaultConstantsPath(), beside);
}

}  // namespace
}  // namespace korvel
