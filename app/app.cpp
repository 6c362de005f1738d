/*
 * Maps the parsed command line to an exit code: a rejected one is explained on stderr and ends
 * with 2, help goes to stdout with 0, and the subcommands and the game each return their own code.
 */
#include "app/app.h"

#include <cstdio>
#include <string>

#include "app/cli.h"
#include "app/notifications_command.h"
#include "app/prefs_command.h"
#include "app/run.h"

namespace gs::app {

int Main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseArgs(argc, argv, options, error)) {
    std::fprintf(stderr, "gorgostomp: %s\nRun 'gorgostomp --help' for the options.\n",
                 error.c_str());
    return 2;
  }
  switch (options.command) {
    case Command::Help:
      std::fputs(UsageText(), stdout);
      return 0;
    case Command::Prefs:
      return RunPrefsCommand(options);
    case Command::Notifications:
      return RunNotificationsCommand(options);
    case Command::Run:
      break;
  }
  return Run(options);
}

}  // namespace gs::app
