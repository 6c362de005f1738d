/*
 * Runs the notification schedule from the command line, without starting the game. Settings load
 * first, since they choose the poster and the wait, then the data directory is resolved and the
 * schedule opened on it. Listing prints the entries and returns; delivering posts, reports what
 * changed and waits for clicks.
 */
#include "app/notifications_command.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include "app/run.h"
#include "app/settings.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "platform/notify/notify.h"

namespace gs::app {

namespace {

// readlink adds no terminator, so the string is built from the returned length. On failure the
// bare program name is used.
std::string SelfExe() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("gorgostomp");
}

}  // namespace

int RunNotificationsCommand(const Options& o) {
  std::string error;
  const std::string settingsPath = o.configFile.empty() ? DefaultSettingsPath() : o.configFile;
  if (!LoadSettings(settingsPath, o.sets, error)) {
    std::fprintf(stderr, "gorgostomp: %s\n", error.c_str());
    return 2;
  }
  std::string dataDir;
  if (!ResolveDataDir(o.dataDir, dataDir, error)) {
    std::fprintf(stderr, "gorgostomp: %s\n", error.c_str());
    return 2;
  }

  const bool record = eng::Settings::GetString("notifications.poster", "libnotify") == "record";
  std::unique_ptr<plat::notify::Poster> poster;
  // Listing posts nothing, so it leaves the poster null.
  if (o.notificationsOp == NotificationsOp::Deliver) {
    if (record) {
      poster = std::make_unique<plat::notify::RecordingPoster>();
    } else {
      // The same data directory goes into the launch command, so a click opens the game on the
      // data this schedule belongs to.
      poster = plat::notify::MakeLibnotifyPoster(
          {.iconDir = eng::Resources::root() + "/notify",
           .launchCommand = {SelfExe(), "--data-dir", dataDir, "--opened-by-notification"}});
    }
  }
  plat::notify::DesktopNotifications center(dataDir, std::move(poster));

  if (o.notificationsOp == NotificationsOp::List) {
    for (const plat::notify::Entry& e : center.entries()) {
      std::printf("%d\t%s\t%s\t%s\t%s\n", e.id, e.tag.c_str(), e.title.c_str(),
                  plat::notify::IsoUtc(e.dueUtc).c_str(), e.posted ? "posted" : "pending");
    }
    return 0;
  }

  // A copy taken before Deliver, because comparing with it is how new postings are told from
  // earlier ones.
  const std::vector<plat::notify::Entry> was = center.entries();
  center.Deliver();
  for (const plat::notify::Entry& e : center.entries()) {
    bool newlyPosted = e.posted;
    for (const plat::notify::Entry& old : was) {
      if (old.id == e.id && old.posted) newlyPosted = false;
    }
    if (newlyPosted) std::printf("posted %d %s\n", e.id, e.tag.c_str());
  }
  // The wait below can be long; flushing first lets a reader on a pipe see the lines right away.
  std::fflush(stdout);
  const double wait = eng::Settings::GetFloat("notifications.click_wait_seconds", 60.0);
  if (center.poster()) center.poster()->WaitForClicks(wait);
  return 0;
}

}  // namespace gs::app
