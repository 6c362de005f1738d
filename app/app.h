// app: the gorgostomp executable. Main parses the command line (app/cli.h) and either prints
// the usage, runs a prefs subcommand (app/prefs_command.h) or runs the game (app/run.h).
// It returns the process exit code: 0 clean, 1 "no such key" from prefs, 2 a usage or setup
// error, explained in one line on stderr.
#pragma once

namespace gs::app {
int Main(int argc, char** argv);
}
