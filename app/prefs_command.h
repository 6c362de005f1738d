// app/prefs_command: `gorgostomp prefs list|get|set|delete`, the player's prefs from outside.
//
// Contract
// - Opens <data dir>/prefs.db with eng::PlayerPrefs (the data dir as for a run), does one
//   thing, closes (which commits). Exit codes: 0 done; 1 `get` or `delete` of a key that is
//   not there ("no such key" on stderr); 2 the data dir or the store cannot be opened, or a
//   value does not fit the type asked for.
// - list: one "key<TAB>type<TAB>value" line per key, sorted by key, a tab, newline, carriage
//   return or backslash in a key or value written as \t, \n, \r, \\; type is int, float or
//   string. get: the value alone, as stored. set: --int, --float or --string, else int when
//   the value reads as a 32-bit integer, float when it reads as a number, string otherwise.
#pragma once

#include <string>

#include "app/cli.h"

namespace gs::app {

int RunPrefsCommand(const Options& options);

// The type `prefs set` stores `value` as, or false (with a message) when it does not fit.
bool ChoosePrefsType(PrefsType asked, const std::string& value, PrefsType& chosen,
                     std::string& error);

}  // namespace gs::app
