// game/services: Morvik::UserStats, the per-device player statistics and progression reports.
//
// Contract
// - One instance per launch, owned by gs::Services and made on the first GetInstance(), which
//   also reads serverLink (the setting server_url, as Networking reads it).
//   The game loader calls SetUserStatus() once per launch, when it is created.
// - Progression events go to the game-data server as "send_unpaid_user_playerprogression_status"
//   records (request form and failure handling of Networking::SendReport; result lines go to
//   the engine's log). Only sessions up to TagManager::GetPlayerProgressMaxSessionId() (5 by
//   default) report; later sessions send and count nothing. A device whose identifier is "0"
//   sends nothing, but its counters still advance.
// - Session timers use the local clock as 100-nanosecond ticks since 0001-01-01, whole seconds
//   from plat::Clock (so tests move time without sleeping). A clock that went backwards, or a
//   stored start that does not parse, counts as 0 seconds.
// - The event vault <persistentDataPath>/eventsvault.json is a JSON array of strings in insertion
//   order, rewritten whole after every insertion: the text is made on the calling thread and
//   handed to plat::FileWriter, whose thread writes eventsvault.json.tmp, syncs it and renames
//   it over the old file. Loading the vault, and the end of the instance, first wait for the
//   saves already handed over. A missing file is an empty vault; one that cannot be read (a
//   folder, a FIFO, a link to nothing) is one error line and an empty vault. A file that is not
//   a JSON array of strings is renamed to eventsvault.json.corrupt-<unix seconds> with one error
//   line, and the vault starts empty. A failed save keeps the names in memory; it is logged once, and
//   again only after a later save has succeeded. With no data dir the vault lives in memory only.
// - Counters (session and event ids, play time, the battle and completion counters) saturate at
//   INT_MAX and never go below 0 (gs::progress::SaturatingAdd).
// - Main thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Morvik {

class UserStats {
 public:
  static constexpr const char* serverFolderName = "megastompapp";
  static inline std::string serverLink;

  // Names of the progression events.
  static constexpr const char* kFirstOpen = "first_open";
  static constexpr const char* kFirstBattleStart = "first_battle_start";
  static constexpr const char* kBattleCompletePrefix = "battle_complete_";
  static constexpr const char* kDefenceBattleCompletePrefix = "daze_defence_battle_complete_";

  std::string udid;
  std::string Os_Version;
  std::string Country;
  std::string Language;
  std::string Current_App_Version;
  int32_t Domain_Id = 0;
  int32_t Session_Id = 0;
  int32_t Event_Id = 0;
  std::string Event_Name;
  int32_t Session_Time = 0;
  int32_t Play_Time = 0;
  int32_t Play_Start_Date = 0;
  int32_t currentSessionTime = 0;
  int32_t currentSessionTimeRegisteredAsPlayTime = 0;
  int32_t currentBattleCounter = 0;
  std::vector<std::string> EventsVaultList;
  std::string eventsVaultSavePath;

  UserStats();
  ~UserStats();
  UserStats(const UserStats&) = delete;
  UserStats& operator=(const UserStats&) = delete;

  static UserStats* GetInstance();

  // Once per launch: session start, device fields, session counter, "first_open" on the first
  // launch, then the vault.
  void SetUserStatus();
  void SendUnpaidPlayerProgressionStatus(const std::string& event_name);

  bool IsKeyPresent(const std::string& _key) const;
  // Appends (no duplicate check) and saves the vault at once.
  void InsertKeyToEventsVault(const std::string& _key);

  // Increment the stored counter and return the new value.
  int32_t GetSessionID();
  int32_t GetEventID();

  int32_t GetSessionTime();
  int32_t GetPlayTime();
  void SetSessionStartTime();
  void SetCurrentSessionTime();
  void SetPlayTime();
  void OnQuit_UpdateUserStatsTimers();

  int32_t GetMiniGameBattleCounter();
  void SetMiniGameBattleCounter(int32_t _battleCounter);

  void ReadAndLoadEventsVault();
  void SaveAndStoreEventsVault();

  void sendDataToServer(const std::string& tableName, const std::string& udid,
                        const std::string& allDataString);

  // The numbered completion report of the runner and the defence game: n = `counterKey`
  // (default 1) is read and n + 1 stored; while n <= maxCount the event prefix + n is reported
  // and added to the vault unless the vault already holds it, and is logged as an analytics
  // event either way. Beyond maxCount only the counter moves.
  void ReportNumberedCompletion(const std::string& counterKey, const std::string& prefix,
                                int32_t maxCount);

  // The local time as 100-nanosecond ticks since 0001-01-01 00:00.
  static uint64_t LocalTicksNow();

 private:
  // Until a save succeeds again; shared with the saves waiting on the writer thread.
  std::shared_ptr<std::atomic<bool>> vaultSaveErrorLogged_ =
      std::make_shared<std::atomic<bool>>(false);
};

}  // namespace Morvik
