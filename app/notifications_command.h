// app/notifications_command: `gorgostomp notifications list|deliver`, the desktop schedule
// from outside the game.
//
// Contract
// - Loads the settings as a run does (file, then --set), opens <data dir>/notifications.json.
// - list: one line per entry, "id<TAB>tag<TAB>title<TAB>due (UTC, ISO 8601)<TAB>posted|pending".
// - deliver: posts every entry that is due and not yet posted (see platform/notify), marks it
//   posted, prints "posted <id> <tag>" per posting, then waits up to
//   notifications.click_wait_seconds for clicks (a click launches the game with
//   --opened-by-notification ID) and exits. With no notification service: one log line, nothing
//   posted, the schedule unchanged.
// - Exit codes: 0 done; 2 the settings or the data dir are unusable.
#pragma once

#include "app/cli.h"

namespace gs::app {

int RunNotificationsCommand(const Options& options);

}  // namespace gs::app
