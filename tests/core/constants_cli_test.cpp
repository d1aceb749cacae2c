// korvel-decode and its constants table: which table it reads (--constants, then the user's
// own table under XDG_CONFIG_HOME or ~/.config, then the one beside the program) and the
// warning for a table whose lines end in LF alone. Runs the built program.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/decode_text.h"
#include "tests/support/run_process.h"
#include "tests/support/script_builder.h"
#include "tests/support/temp_dir.h"

namespace korvel {
namespace {

using testing::headerLines;
using testing::ProcessResult;
using testing::ScriptBuilder;
using testing::TempDir;

// A copy of korvel-decode in a folder of its own, with its own table beside it, a script that
// prints the float 3, and a folder for XDG_CONFIG_HOME.
struct ProgramCopy {
    TempDir programDir;
    TempDir config;
    TempDir scripts;
    std::string program = programDir.file("korvel-decode");
    std::string script = scripts.write("s.ibi", ScriptBuilder().block(29).get(3, "g").bytes());
    std::string besideTable = programDir.write("constants.ini", "3,BESIDE\r\n");
    std::string userTable = config.file("korvel/constants.ini");

    ProgramCopy() {
        std::filesystem::copy_file(KORVEL_DECODE_EXE, program);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }

    void writeUserTable(const std::string& text) {
        std::filesystem::create_directories(config.file("korvel"));
        config.write("korvel/constants.ini", text);
    }

    // Runs the copy with the given environment settings before it, through env(1).
    ProcessResult run(const std::vector<std::string>& environment,
                      const std::vector<std::string>& args) const {
        std::vector<std::string> all = environment;
        all.push_back(program);
        all.insert(all.end(), args.begin(), args.end());
        return testing::runProcess("/usr/bin/env", all);
    }
    ProcessResult run(const std::vector<std::string>& args) const {
        return run({"XDG_CONFIG_HOME=" + config.path()}, args);
    }

    // The decoded text when the float 3 is shown as name.
    std::string textWith(const std::string& name) const {
        return headerLines(script) + "print ( $get( " + name + ", \"g\" )$ );\r\n";
    }
};

TEST(DecodeCliConstants, UserTableComesBeforeTheOneBesideTheProgram) {
    ProgramCopy setup;
    const ProcessResult beside = setup.run({setup.script});
    EXPECT_EQ(beside.exitCode, 0);
    EXPECT_EQ(beside.out, setup.textWith("BESIDE"));
    EXPECT_EQ(beside.err, "");

    setup.writeUserTable("3,MINE\r\n");
    const ProcessResult mine = setup.run({setup.script});
    EXPECT_EQ(mine.exitCode, 0);
    EXPECT_EQ(mine.out, setup.textWith("MINE"));
    EXPECT_EQ(mine.err, "");

    // Named on the command line, a table comes before both.
    const std::string named = setup.scripts.write("named.ini", "3,NAMED\r\n");
    const ProcessResult explicitTable = setup.run({"--constants", named, setup.script});
    EXPECT_EQ(explicitTable.out, setup.textWith("NAMED"));
    EXPECT_EQ(explicitTable.err, "");

    // Without XDG_CONFIG_HOME (or with it empty or relative), the table is under HOME.
    std::filesystem::create_directories(setup.config.file("home/.config/korvel"));
    setup.config.write("home/.config/korvel/constants.ini", "3,HOME\r\n");
    const std::string home = "HOME=" + setup.config.file("home");
    for (const std::string& xdg : {std::string("-u"), std::string("XDG_CONFIG_HOME="),
                                   std::string("XDG_CONFIG_HOME=relative")}) {
        const std::vector<std::string> environment =
            xdg == "-u" ? std::vector<std::string>{"-u", "XDG_CONFIG_HOME", home}
                        : std::vector<std::string>{xdg, home};
        const ProcessResult fromHome = setup.run(environment, {setup.script});
        EXPECT_EQ(fromHome.out, setup.textWith("HOME")) << xdg;
        EXPECT_EQ(fromHome.err, "") << xdg;
    }
}

// The user's table is used whenever it is there; one that does not load is named in the
// warning, and decoding goes on without the table beside the program.
TEST(DecodeCliConstants, UserTableThatDoesNotLoadIsTheOneNamed) {
    ProgramCopy setup;
    setup.writeUserTable("3,MINE\r\n1e39,BIG\r\n");
    const ProcessResult broken = setup.run({setup.script});
    EXPECT_EQ(broken.exitCode, 0);
    EXPECT_EQ(broken.out, setup.textWith("MINE"));
    EXPECT_EQ(broken.err, "korvel-decode: warning: " + setup.userTable +
                              ": Floating point overflow; constants are shown as numbers\n");

    std::filesystem::remove(setup.userTable);
    std::filesystem::create_directory(setup.userTable);
    const ProcessResult folder = setup.run({setup.script});
    EXPECT_EQ(folder.exitCode, 0);
    EXPECT_EQ(folder.out, setup.textWith("3"));
    EXPECT_EQ(folder.err, "korvel-decode: warning: " + setup.userTable +
                              ": File access denied; constants are shown as numbers\n");
}

// A table whose lines end in LF alone loads as one line, named ONE with the rest of the file
// in its name; the warning names the table, whichever way it was found.
TEST(DecodeCliConstants, TableWithLfLineEndsGetsAWarning) {
    ProgramCopy setup;
    const std::string lf = "3,ONE\n4,TWO\n";
    const std::string named = setup.scripts.write("lf.ini", lf);
    const ProcessResult explicitTable = setup.run({"--constants", named, setup.script});
    EXPECT_EQ(explicitTable.exitCode, 0);
    EXPECT_EQ(explicitTable.out, setup.textWith("ONE\n4,TWO\n"));
    EXPECT_EQ(explicitTable.err, "korvel-decode: warning: " + named +
                                     " has LF line ends without CR; it was read as one line\n");

    setup.writeUserTable(lf);
    const ProcessResult user = setup.run({setup.script});
    EXPECT_EQ(user.exitCode, 0);
    EXPECT_EQ(user.err, "korvel-decode: warning: " + setup.userTable +
                            " has LF line ends without CR; it was read as one line\n");

    // A batch warns once, before it starts.
    TempDir out;
    const ProcessResult batch = setup.run({"-o", out.path(), setup.script});
    EXPECT_EQ(batch.exitCode, 0);
    EXPECT_EQ(batch.err.find("korvel-decode: warning: " + setup.userTable +
                             " has LF line ends without CR; it was read as one line\n"),
              0u)
        << batch.err;
}

}  // namespace
}  // namespace korvel
