#pragma once

#include <optional>
#include <string>

namespace korvel {

// Where the constants table is looked for when none is named. Both programs ask here, so the
// desktop and korvel-decode always agree on which file they read:
//   1. the user's own table, $XDG_CONFIG_HOME/korvel/constants.ini, or
//      ~/.config/korvel/constants.ini when XDG_CONFIG_HOME is unset, empty or relative,
//      whenever it exists;
//   2. otherwise constants.ini beside the running executable.
// A table named on the command line comes before both; that choice is the front end's.

// The user's table for the given values of XDG_CONFIG_HOME and HOME (null when unset). Nothing
// when neither gives an absolute folder: a relative one would depend on the current folder.
std::optional<std::string> userConstantsPath(const char* xdgConfigHome, const char* home);
// The same, from this process's environment.
std::optional<std::string> userConstantsPath();

// constants.ini beside the running executable, whatever the executable is called. When the
// executable's path cannot be found, the bare name, resolved against the current directory.
std::string constantsPathBesideExecutable();

// The table to read when none is named: the user's table when there is an entry of that name
// (a file, or a link even if it leads nowhere: it is the user's choice, and its error is the
// one to see), else the one beside the executable.
std::string defaultConstantsPath();

}  // namespace korvel
