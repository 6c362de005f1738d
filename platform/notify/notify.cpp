/*
 * Keeps a schedule of notifications in a JSON file and posts the entries that have come due
 * through a Poster. Schedule and cancel requests become FileWriter jobs that reload the file,
 * change the list and save it, in the order they were made; Deliver instead writes back its own
 * updated copy. The calling thread reads entries_, a copy taken after a drain, and makes the
 * poster calls itself. A posted entry stays in the file with its handle, which lets a later run
 * close or replace it.
 */
#include "platform/notify/notify.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/core/log.h"
#include "platform/clock/clock.h"
#include "platform/io/io.h"

namespace plat::notify {

namespace {

using nlohmann::json;

json ToJson(const Entry& e) {
  return json{{"id", e.id},         {"tag", e.tag},         {"title", e.title},
              {"body", e.body},     {"icon", e.icon},       {"channel", e.channel},
              {"due_utc", e.dueUtc}, {"posted", e.posted},  {"handle", e.handle}};
}

// id and due_utc are required: a missing one throws, and Load then drops the whole schedule. Other
// absent keys take defaults, and handle 0 means there is no notification to close or replace.
Entry FromJson(const json& j) {
  Entry e;
  e.id = j.at("id").get<int32_t>();
  e.tag = j.value("tag", "");
  e.title = j.value("title", "");
  e.body = j.value("body", "");
  e.icon = j.value("icon", "");
  e.channel = j.value("channel", "");
  e.dueUtc = j.at("due_utc").get<int64_t>();
  e.posted = j.value("posted", false);
  e.handle = j.value("handle", 0u);
  return e;
}

}  // namespace

bool RecordingPoster::Post(const Entry& e, uint32_t& handle) {
  if (!available) return false;
  // An entry with handle 12 keeps 12, as a replaced notification would; handle 0 takes the next
  // number.
  handle = e.handle != 0 ? e.handle : next_++;
  posted.push_back(e);
  posted.back().handle = handle;
  return true;
}

// What the writer thread works on: the schedule as last read or written. Jobs run one at a time
// on that thread; the game thread looks at `entries` only after a Drain.
struct DesktopNotifications::File {
  std::string path;
  std::vector<Entry> entries;
  bool damagedLogged = false;

  void Load() {
    entries.clear();
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened, such as one not yet written, gives an empty schedule without a
    // warning.
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    try {
      const json j = json::parse(text.str());
      for (const json& item : j.at("entries")) entries.push_back(FromJson(item));
    } catch (const std::exception& ex) {
      // Some entries may have been added before the throw; a partial list is never kept.
      entries.clear();
      if (damagedLogged) return;
      damagedLogged = true;
      eng::Log::Warn("notifications: " + path + " is unreadable (" + ex.what() +
                     "); starting with an empty schedule");
    }
  }

  void Save() const {
    json list = json::array();
    for (const Entry& e : entries) list.push_back(ToJson(e));
    const std::string text = json{{"version", 1}, {"entries", list}}.dump(2) + "\n";
    // The temporary file sits beside the target and is renamed over it, so a reader finds either
    // the old list or the new one. The inner scope closes the stream before the rename.
    const std::string temp = path + ".tmp";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << text;
      // Buffered output can fail as late as the flush, so the stream is tested only after it.
      out.flush();
      if (!out) {
        eng::Log::Warn("notifications: cannot write " + temp + "; the schedule is not saved");
        return;
      }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) eng::Log::Warn("notifications: cannot replace " + path + " (" + ec.message() + ")");
  }
};

// Members initialise in declaration order, so the class must declare dataDir_, path_ and file_ in
// that order. Jobs share ownership of file_.
DesktopNotifications::DesktopNotifications(std::string dataDir, std::unique_ptr<Poster> poster)
    : dataDir_(std::move(dataDir)),
      path_(FileIn(dataDir_)),
      poster_(std::move(poster)),
      file_(std::make_shared<File>(File{.path = path_})) {
  Refresh();
}

DesktopNotifications::~DesktopNotifications() { FileWriter::Drain(); }

std::string DesktopNotifications::FileIn(const std::string& dataDir) {
  return (std::filesystem::path(dataDir) / "notifications.json").string();
}

void DesktopNotifications::Refresh() {
  FileWriter::Submit([file = file_] { file->Load(); });
  Sync();
}

void DesktopNotifications::Sync() const {
  // The drain lets queued jobs finish with file_ before the copy, which takes no lock of its own.
  FileWriter::Drain();
  entries_ = file_->entries;
}

// The next Sync reassigns the vector, so neither this reference's elements nor a pointer from Find
// may be kept across it.
const std::vector<Entry>& DesktopNotifications::entries() const {
  Sync();
  return entries_;
}

const Entry* DesktopNotifications::Find(int32_t id) const {
  for (const Entry& e : entries()) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

void DesktopNotifications::Schedule(int32_t id, const std::string& tag, const std::string& title,
                                    const std::string& body, int64_t delaySeconds,
                                    const std::string& icon, const std::string& channel) {
  // The due time is fixed on the caller's thread, so waiting in the queue does not shift it: a
  // delay of 3600 at second 1000 gives 4600.
  Entry e{.id = id,
          .tag = tag,
          .title = title,
          .body = body,
          .icon = icon,
          .channel = channel,
          .dueUtc = Clock::NowUtcSeconds() + delaySeconds};
  FileWriter::Submit([file = file_, e = std::move(e)]() mutable {
    file->Load();
    auto it = std::find_if(file->entries.begin(), file->entries.end(),
                           [&e](const Entry& x) { return x.id == e.id; });
    if (it != file->entries.end()) {
      // The new entry inherits the old handle, so its next post replaces the earlier notification
      // instead of adding another.
      e.handle = it->handle;
      *it = std::move(e);
    } else {
      file->entries.push_back(std::move(e));
    }
    file->Save();
  });
}

void DesktopNotifications::CancelScheduled(int32_t id) {
  FileWriter::Submit([file = file_, id] {
    file->Load();
    // Already posted entries with this id are erased too; a list that did not change is not
    // rewritten.
    if (std::erase_if(file->entries, [id](const Entry& e) { return e.id == id; }) > 0) {
      file->Save();
    }
  });
}

void DesktopNotifications::CancelDisplayed(int32_t id) {
  Refresh();
  for (const Entry& e : entries_) {
    if (e.id != id || e.handle == 0 || !e.posted) continue;
    if (PosterReady()) poster_->Close(e.handle);
  }
}

void DesktopNotifications::Cancel(int32_t id) {
  // Closing comes first because it needs the handle stored in the entry that CancelScheduled
  // erases.
  CancelDisplayed(id);
  CancelScheduled(id);
}

void DesktopNotifications::CancelAllScheduled() {
  FileWriter::Submit([file = file_] {
    file->Load();
    if (file->entries.empty()) return;
    file->entries.clear();
    file->Save();
  });
}

void DesktopNotifications::CancelAllDisplayed() {
  Refresh();
  for (const Entry& e : entries_) {
    // PosterReady is tested last, so having nothing to close causes neither a probe nor a warning.
    if (e.posted && e.handle != 0 && PosterReady()) poster_->Close(e.handle);
  }
}

void DesktopNotifications::CancelAll() {
  CancelAllDisplayed();
  CancelAllScheduled();
}

bool DesktopNotifications::PosterReady() {
  if (poster_ && poster_->Available()) return true;
  if (!unavailableLogged_) {
    unavailableLogged_ = true;
    eng::Log::Warn("notifications: no desktop notification service; the schedule is kept in " +
                   path_);
  }
  return false;
}

int DesktopNotifications::Deliver() {
  Refresh();
  const int64_t now = Clock::NowUtcSeconds();
  bool anyDue = false;
  for (const Entry& e : entries_) anyDue = anyDue || (!e.posted && e.dueUtc <= now);
  // The poster is asked only once something is due, because asking may load the notification
  // library.
  if (!anyDue || !PosterReady()) return 0;
  int count = 0;
  for (Entry& e : entries_) {
    if (e.posted || e.dueUtc > now) continue;
    uint32_t handle = e.handle;
    // A failed post leaves posted false, so the next Deliver tries the entry again.
    if (!poster_->Post(e, handle)) continue;
    e.handle = handle;
    e.posted = true;
    ++count;
  }
  if (count > 0) {
    // The list is captured by value because the job runs later on the writer thread, while this
    // thread may change entries_.
    FileWriter::Submit([file = file_, entries = entries_] {
      file->entries = entries;
      file->Save();
    });
  }
  return count;
}

std::string IsoUtc(int64_t utcSeconds) {
  const CivilTime t = Clock::UtcFromSeconds(utcSeconds);
  // The fields 2024, 3, 5, 7, 8, 9 give 2024-03-05T07:08:09Z: 20 characters plus the terminator.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

}  // namespace plat::notify
