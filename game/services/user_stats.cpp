/*
 * Keeps a device's play statistics in the prefs, sends them as progression reports and remembers
 * the names of numbered events in a vault file. SetUserStatus prepares a launch: it starts the
 * session clock, fills the fields a report copies, and loads the vault. After that
 * SendUnpaidPlayerProgressionStatus refreshes the counters and timers and sends one record, while
 * ReportNumberedCompletion uses the vault to keep a name from being reported twice. Timers measure
 * from the session start held in the prefs, so that start must be written before a report is made.
 * Vault saves run on a writer thread, and loading waits for them.
 */
#include "game/services/user_stats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "engine/core/file_read.h"
#include "engine/prefs/prefs.h"
#include "game/core/app_delegate.h"
#include "game/core/progress.h"
#include "game/core/services.h"
#include "game/services/firebase_manager.h"
#include "game/services/native_wrapper.h"
#include "game/services/networking.h"
#include "game/services/query.h"
#include "game/services/tag_manager.h"
#include "platform/clock/clock.h"
#include "platform/device/device.h"
#include "platform/io/io.h"

namespace Morvik {

namespace {

// These names address values already saved on devices. Changing one leaves the old value unread,
// and its counter or timer starts again from the default.
constexpr const char* kSessionStartKey = "userstats_session_start_time";
constexpr const char* kCurrentSessionTimeKey = "userstats_current_session_time";
constexpr const char* kSessionIdKey = "userstats_session_id";
constexpr const char* kEventIdKey = "userstats_event_id";
constexpr const char* kPlayTimeKey = "userstats_play_time";
constexpr const char* kFirstOpenKey = "userstats_first_open";
constexpr const char* kPlayStartDateKey = "Play_Start_Date";
constexpr const char* kBattleCounterKey = "userstats_battle_counter";

constexpr const char* kProgressionTable = "send_unpaid_user_playerprogression_status";
constexpr const char* kVaultFileName = "eventsvault.json";

// Seconds from 0001-01-01 to 1970-01-01.
constexpr int64_t kEpochOffsetSeconds = 62135596800LL;
constexpr uint64_t kTicksPerSecond = 10'000'000ULL;
// A vault holds a few dozen names; anything this large is not one.
constexpr std::streamoff kMaxVaultBytes = 1 << 20;

// An empty result means there is no data directory. Loading and saving both check for it and then
// leave the disk alone.
std::string VaultPath() {
  const std::string& dir = eng::Application::persistentDataPath;
  if (dir.empty()) return "";
  return dir + "/" + kVaultFileName;
}

std::string Errno() {
  return std::strerror(errno);
}

// Reads the whole file into `out` (unless it is too large to be a vault); false when it cannot
// be read.
bool ReadFile(const std::string& path, std::string& out, bool& tooLarge) {
  // Only a regular file is opened: a FIFO or a device in its place must not block the start.
  const eng::FileRead read =
      eng::ReadRegularFile(path, out, static_cast<std::uintmax_t>(kMaxVaultBytes));
  // A file over the limit counts as read, so the caller moves it aside as a bad vault instead of
  // reporting it as unreadable.
  tooLarge = read == eng::FileRead::TooLarge;
  return read == eng::FileRead::Ok || tooLarge;
}

// The names of a vault text, or false when it is not a JSON array of strings.
bool ParseVault(const std::string& text, std::vector<std::string>& names) {
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_array()) return false;
  // The names are collected apart from the caller's list, which stays untouched when a later item
  // is not a string. An empty array is valid and gives an empty vault.
  std::vector<std::string> out;
  out.reserve(doc.size());
  for (const nlohmann::json& item : doc) {
    if (!item.is_string()) return false;
    out.push_back(item.get<std::string>());
  }
  names = std::move(out);
  return true;
}

// Writes `text` to `path` so that the file holds either the old or the new text, never a part.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
  // The temporary file sits in the same directory as the target, because a rename replaces a file
  // atomically only within one filesystem. A leftover from an interrupted save is truncated when
  // it is opened.
  const std::string tmp = path + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot create " + tmp + ": " + Errno();
    return false;
  }
  size_t done = 0;
  // One write may take only part of the text: if 60 of 100 bytes go out, the next round starts at
  // byte 60 with 40 left. An interrupted call is repeated, and a result of 0 counts as a failure
  // so that the loop cannot spin forever.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The message is built before close and unlink, since either of them may overwrite errno.
      error = "cannot write " + tmp + ": " + Errno();
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename. Otherwise a power loss could leave the final
  // name on an incomplete file, with the old text already gone.
  if (::fsync(fd) != 0) {
    error = "cannot sync " + tmp + ": " + Errno();
    ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  }
  ::close(fd);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    error = "cannot rename " + tmp + " to " + path + ": " + Errno();
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const std::string dir = path.substr(0, path.find_last_of('/'));
  const int dfd = ::open(dir.empty() ? "/" : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // By now the new file is in place, so failing to open or sync the directory does not turn the
  // save into an error.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared instance.

UserStats::UserStats() : eventsVaultSavePath(VaultPath()) {}

// A save handed to the writer is on disk before the instance is gone.
UserStats::~UserStats() {
  plat::FileWriter::Drain();
}

UserStats* UserStats::GetInstance() {
  return &gs::Services::Current().userStats();
}

// ---------------------------------------------------------------------------------------------
// Launch and progression.

void UserStats::SetUserStatus() {
  // The session start comes first because the "first_open" report below measures its session time
  // from it. The device fields and Session_Id are likewise filled before that report copies them.
  SetSessionStartTime();

  udid = plat::Device::UniqueIdentifier();
  Os_Version = plat::Device::OperatingSystem();
  Country = NativeWrapper::GetCountryCode();
  if (Country.empty()) Country = "01";
  Language = plat::Device::SystemLanguage();
  Current_App_Version = plat::Device::AppVersion();
  Domain_Id = static_cast<int32_t>(AppDelegate::sharedManager()->GetDomainType());

  Session_Id = GetSessionID();

  // The key is set at the end of the send, not here. If the session limit stops the send, the key
  // stays unset and the next launch takes this branch again.
  if (eng::PlayerPrefs::GetInt(kFirstOpenKey, 0) == 0) {
    Play_Start_Date = static_cast<int32_t>(plat::Clock::NowUtcSeconds());
    // Stored before the send, which reads the date back from the prefs rather than using the
    // field.
    eng::PlayerPrefs::SetInt(kPlayStartDateKey, Play_Start_Date);
    SendUnpaidPlayerProgressionStatus(kFirstOpen);
  }

  eventsVaultSavePath = VaultPath();
  ReadAndLoadEventsVault();
}

void UserStats::SendUnpaidPlayerProgressionStatus(const std::string& event_name) {
  // With the built-in limit of 5, session 5 still reports. Session 6 returns here, before the
  // event counter moves.
  if (Session_Id > TagManager::GetPlayerProgressMaxSessionId()) return;

  Event_Id = GetEventID();
  Event_Name = event_name;
  Session_Time = GetSessionTime();
  // GetPlayTime first adds the seconds of this session that are not yet counted, so the reported
  // play time includes the current session.
  Play_Time = GetPlayTime();
  Play_Start_Date = eng::PlayerPrefs::GetInt(kPlayStartDateKey, 0);

  ReportQuery q;
  q.Add("Event_Id", Event_Id)
      .Add("Session_Id", Session_Id)
      .Add("Os_Version", Os_Version)
      .Add("Country", Country)
      .Add("Language", Language)
      .Add("Current_App_Version", Current_App_Version)
      .Add("Session_Time", Session_Time)
      .Add("Play_Time", Play_Time)
      .Add("Domain_Id", Domain_Id)
      .Add("Event_Name", Event_Name)
      .Add("Play_Start_Date", Play_Start_Date);
  sendDataToServer(kProgressionTable, udid, q.str());

  SetCurrentSessionTime();
  // Any event that gets this far marks the first open as done, and the outcome of the request is
  // not consulted.
  if (!eng::PlayerPrefs::HasKey(kFirstOpenKey)) eng::PlayerPrefs::SetInt(kFirstOpenKey, 1);
}

void UserStats::ReportNumberedCompletion(const std::string& counterKey, const std::string& prefix,
                                         int32_t maxCount) {
  const int32_t n = eng::PlayerPrefs::GetInt(counterKey, 1);
  // The counter moves before the limit is checked, so it keeps counting completions that are no
  // longer reported. With nothing stored, n is 1, 2 is saved and the event name ends in 1.
  eng::PlayerPrefs::SetInt(counterKey, gs::progress::SaturatingAdd(n, 1, counterKey.c_str()));
  if (n > maxCount) return;
  const std::string name = prefix + std::to_string(n);
  if (!IsKeyPresent(name)) {
    SendUnpaidPlayerProgressionStatus(name);
    // The name enters the vault even when the session limit kept the report from going out, so it
    // is not tried again.
    InsertKeyToEventsVault(name);
  }
  if (FirebaseManager* analytics = FirebaseManager::instance()) {
    analytics->LogAnalyticsEvent(name);
  }
}

void UserStats::sendDataToServer(const std::string& tableName, const std::string& _udid,
                                 const std::string& allDataString) {
  Networking::SendReport(serverLink, tableName, _udid, allDataString,
                         Networking::ResultLines::Engine, "UserStats");
}

// ---------------------------------------------------------------------------------------------
// Counters and timers.

int32_t UserStats::GetSessionID() {
  const int32_t id =
      gs::progress::SaturatingAdd(eng::PlayerPrefs::GetInt(kSessionIdKey, 0), 1, kSessionIdKey);
  eng::PlayerPrefs::SetInt(kSessionIdKey, id);
  return id;
}

int32_t UserStats::GetEventID() {
  const int32_t id =
      gs::progress::SaturatingAdd(eng::PlayerPrefs::GetInt(kEventIdKey, 0), 1, kEventIdKey);
  eng::PlayerPrefs::SetInt(kEventIdKey, id);
  return id;
}

uint64_t UserStats::LocalTicksNow() {
  const int64_t utc = plat::Clock::NowUtcSeconds();
  const int64_t local = utc + plat::Clock::LocalOffsetSeconds(utc);
  // A time before year 1 is raised to 0 before the cast, because a negative number would wrap to a
  // huge unsigned one.
  return static_cast<uint64_t>(std::max<int64_t>(0, local + kEpochOffsetSeconds)) * kTicksPerSecond;
}

void UserStats::SetSessionStartTime() {
  eng::PlayerPrefs::SetString(kSessionStartKey, std::to_string(LocalTicksNow()));
  // The count of seconds already added to play time is not reset here. It starts at 0 with a new
  // instance, which is why this belongs to the start of a launch.
  eng::PlayerPrefs::SetInt(kCurrentSessionTimeKey, 0);
}

int32_t UserStats::GetSessionTime() {
  const std::string text = eng::PlayerPrefs::GetString(kSessionStartKey, "");
  uint64_t start = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, start);
  int64_t seconds = 0;
  // The whole text must be a number: an empty string or trailing characters are rejected, so a
  // half-read value is never used as the start.
  if (ec != std::errc() || ptr != end || text.empty()) {
    eng::Log::Warn("UserStats: the stored session start '" + text +
                   "' is not a tick count; counting 0 seconds");
  } else {
    const uint64_t now = LocalTicksNow();
    // The ticks are unsigned, so subtracting without this check would wrap when the clock went
    // back. A difference of 900,000,000 ticks gives 90 seconds, and the result is capped at the
    // 32-bit maximum before it is narrowed.
    if (now > start) {
      seconds = static_cast<int64_t>(
          std::min<uint64_t>((now - start) / kTicksPerSecond, std::numeric_limits<int32_t>::max()));
    }
  }
  currentSessionTime = static_cast<int32_t>(seconds);
  return currentSessionTime;
}

void UserStats::SetCurrentSessionTime() {
  eng::PlayerPrefs::SetInt(kCurrentSessionTimeKey, currentSessionTime);
}

// Adds only the part of the session not yet counted, so it can be called often. With 100 seconds
// stored, 30 already registered and a session of 50, it adds 20, stores 120 and registers 50; a
// second call in the same second adds 0.
void UserStats::SetPlayTime() {
  currentSessionTime = GetSessionTime();
  const int32_t stored = eng::PlayerPrefs::GetInt(kPlayTimeKey, 0);
  const int32_t added = gs::progress::SaturatingAdd(
      currentSessionTime, -currentSessionTimeRegisteredAsPlayTime);
  eng::PlayerPrefs::SetInt(kPlayTimeKey, gs::progress::SaturatingAdd(stored, added, kPlayTimeKey));
  currentSessionTimeRegisteredAsPlayTime = currentSessionTime;
}

int32_t UserStats::GetPlayTime() {
  SetPlayTime();
  return eng::PlayerPrefs::GetInt(kPlayTimeKey, 0);
}

void UserStats::OnQuit_UpdateUserStatsTimers() {
  // Refreshes currentSessionTime, which the next call writes to the prefs as it stands.
  GetSessionTime();
  SetCurrentSessionTime();
  SetPlayTime();
}

// Returns the stored count and leaves the prefs unchanged. A stored 3 is returned as 3 and puts 4
// in currentBattleCounter; the stored count moves only through SetMiniGameBattleCounter.
int32_t UserStats::GetMiniGameBattleCounter() {
  const int32_t value = eng::PlayerPrefs::GetInt(kBattleCounterKey, 0);
  currentBattleCounter = gs::progress::SaturatingAdd(value, 1, kBattleCounterKey);
  return value;
}

void UserStats::SetMiniGameBattleCounter(int32_t _battleCounter) {
  eng::PlayerPrefs::SetInt(kBattleCounterKey, _battleCounter);
}

// ---------------------------------------------------------------------------------------------
// The event vault.

bool UserStats::IsKeyPresent(const std::string& _key) const {
  return std::find(EventsVaultList.begin(), EventsVaultList.end(), _key) != EventsVaultList.end();
}

void UserStats::InsertKeyToEventsVault(const std::string& _key) {
  EventsVaultList.push_back(_key);
  SaveAndStoreEventsVault();
}

void UserStats::ReadAndLoadEventsVault() {
  if (eventsVaultSavePath.empty()) return;
  plat::FileWriter::Drain();  // a save still queued is read back, not raced
  struct stat st {};
  // lstat: a link to nothing is a vault gone missing (reported below), not a first launch.
  if (::lstat(eventsVaultSavePath.c_str(), &st) != 0) return;  // no vault yet

  std::string text;
  bool tooLarge = false;
  // An unreadable file is left where it is, unlike one with bad content, which is moved aside
  // below.
  if (!ReadFile(eventsVaultSavePath, text, tooLarge)) {
    eng::Log::Error("UserStats: cannot read the event vault " + eventsVaultSavePath +
                    "; starting with an empty vault");
    EventsVaultList.clear();
    return;
  }
  if (!tooLarge && ParseVault(text, EventsVaultList)) return;

  // A failed parse leaves the list as it was, so names from before the load have to be dropped
  // here.
  EventsVaultList.clear();
  const std::string aside =
      eventsVaultSavePath + ".corrupt-" + std::to_string(plat::Clock::NowUtcSeconds());
  // Moving the file aside keeps its content, which the next save would otherwise replace. The time
  // in the name keeps copies from different seconds apart.
  if (::rename(eventsVaultSavePath.c_str(), aside.c_str()) == 0) {
    eng::Log::Error("UserStats: the event vault " + eventsVaultSavePath +
                    " is not a JSON array of strings; moved it to " + aside +
                    " and started with an empty vault");
  } else {
    eng::Log::Error("UserStats: the event vault " + eventsVaultSavePath +
                    " is not a JSON array of strings and cannot be moved aside (" + Errno() +
                    "); starting with an empty vault");
  }
}

// The job captures the path, the text and the shared error flag by value and never touches this
// object, so the list can change while a save is waiting. Invalid UTF-8 in a name is replaced in
// the output instead of throwing.
void UserStats::SaveAndStoreEventsVault() {
  if (eventsVaultSavePath.empty()) return;
  std::string text = nlohmann::json(EventsVaultList)
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // The writer thread does the file work; this thread only hands over the bytes.
  plat::FileWriter::Submit([path = eventsVaultSavePath, text = std::move(text),
                            errorLogged = vaultSaveErrorLogged_] {
    std::string error;
    if (WriteFileAtomically(path, text, error)) {
      errorLogged->store(false);
      return;
    }
    // exchange sets the flag and returns its previous state, so only the first failure in a row
    // goes on to the log line.
    if (errorLogged->exchange(true)) return;
    eng::Log::Error("UserStats: cannot save the event vault (" + error +
                    "); the names are kept for this launch");
  });
}

}  // namespace Morvik
