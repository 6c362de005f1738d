// platform/notify: the desktop's local notifications, a schedule file plus a poster.
//
// Contract
// - DesktopNotifications keeps the schedule in <data dir>/notifications.json: one entry per id
//   (setting id X again replaces its entry), due times in UTC seconds since the epoch (from
//   plat::Clock, so tests move "now"). Every change is handed at once to plat::FileWriter's
//   thread, which reads the file again, applies it and writes it atomically (a temp file, then
//   rename); the calling thread never opens the file. The object's end waits for those writes. A missing file is an empty schedule; a file that does not parse logs one
//   warning (once per object) and the schedule starts empty.
// - Schedule(...) sets an entry due `delaySeconds` from now, not yet posted. A re-set entry
//   keeps the poster's handle of its last posting, so posting it again replaces that one on
//   screen.
// - Deliver() posts every entry with due <= now that is not yet posted, marks it posted and
//   saves. A posted entry is never posted again (a second run, or a clock set backwards), until
//   Schedule sets it anew. When the poster is unavailable it logs one line (once per object),
//   posts nothing and leaves the schedule as it was.
// - CancelScheduled(id) removes the entry; CancelDisplayed(id) closes what the poster showed for
//   it (the entry stays); Cancel(id) does both. The *All forms do the same for every entry.
// - Posters: LibnotifyPoster talks to the freedesktop notification service through libnotify
//   (category = the channel, the icon file, the "default" action launches the game with
//   --opened-by-notification ID); RecordingPoster keeps what it was asked, for tests and for
//   `notifications deliver` with the setting notifications.poster = "print".
// - Every operation reads the file again first (on the writer thread), so the game and a
//   `deliver` run see each other's changes (the posted marks, the handles); a write in between
//   two processes' reads is lost (the last writer wins). Loading, Deliver, the CancelDisplayed
//   forms, entries() and Find wait for the writer thread (they need what is in the file); the
//   scheduling and CancelScheduled forms do not wait.
// - Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::notify {

struct Entry {
  int32_t id = 0;
  std::string tag;
  std::string title;
  std::string body;
  std::string icon;     // icon name, e.g. "icon_large_0"
  std::string channel;  // e.g. "default_channel"
  int64_t dueUtc = 0;
  bool posted = false;
  uint32_t handle = 0;  // the poster's id of the last posting; 0 for none
};

// Shows notifications on the desktop.
class Poster {
 public:
  virtual ~Poster() = default;
  // Whether posting can work at all (for libnotify: a notification service answers).
  virtual bool Available() = 0;
  // Shows `e` (replacing `e.handle` when it is not 0); false when it failed. Sets handle.
  virtual bool Post(const Entry& e, uint32_t& handle) = 0;
  virtual void Close(uint32_t handle) = 0;
  // Waits up to `seconds` for clicks on what was posted (0: return at once).
  virtual void WaitForClicks(double /*seconds*/) {}
};

class RecordingPoster : public Poster {
 public:
  bool available = true;
  std::vector<Entry> posted;
  std::vector<uint32_t> closed;
  bool Available() override { return available; }
  bool Post(const Entry& e, uint32_t& handle) override;
  void Close(uint32_t handle) override { closed.push_back(handle); }

 private:
  uint32_t next_ = 1;
};

// The freedesktop notification service. `launchCommand` is run (argv, with the id appended)
// when the player clicks a notification.
struct LibnotifyOptions {
  std::string appName = "Gorgostomp";
  std::string iconDir;                     // where <icon>.png files live
  std::vector<std::string> launchCommand;  // e.g. {exe, "--data-dir", D, "--opened-by-notification"}
};
std::unique_ptr<Poster> MakeLibnotifyPoster(LibnotifyOptions options);

class DesktopNotifications {
 public:
  // Loads <dataDir>/notifications.json. `poster` may be null (then nothing is ever shown).
  DesktopNotifications(std::string dataDir, std::unique_ptr<Poster> poster);
  ~DesktopNotifications();

  static std::string FileIn(const std::string& dataDir);

  void Schedule(int32_t id, const std::string& tag, const std::string& title,
                const std::string& body, int64_t delaySeconds, const std::string& icon,
                const std::string& channel);
  void Cancel(int32_t id);
  void CancelScheduled(int32_t id);
  void CancelDisplayed(int32_t id);
  void CancelAll();
  void CancelAllScheduled();
  void CancelAllDisplayed();

  // Posts what is due; returns how many were posted.
  int Deliver();

  // The schedule once every change handed to the writer so far is on disk (waits for them).
  const std::vector<Entry>& entries() const;
  const Entry* Find(int32_t id) const;
  Poster* poster() { return poster_.get(); }

 private:
  struct File;
  bool PosterReady();
  // Has the writer thread read the file again, waits, and takes what it read.
  void Refresh();
  // Waits for the writer thread and takes its copy of the schedule.
  void Sync() const;

  std::string dataDir_;
  std::string path_;
  std::unique_ptr<Poster> poster_;
  std::shared_ptr<File> file_;
  mutable std::vector<Entry> entries_;
  bool unavailableLogged_ = false;
};

// "2024-03-01T10:00:00Z".
std::string IsoUtc(int64_t utcSeconds);

}  // namespace plat::notify
