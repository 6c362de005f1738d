// engine/prefs: PlayerPrefs, the player's small persistent store on SQLite.
//
// Contract
// - Values are 32-bit ints, 32-bit floats and strings under string keys. Reads are served from
//   memory. A Get of an absent key, or of a key stored with another type, returns its default.
// - A Set or Delete updates memory and returns at once; it never touches the disk. EndFrame
//   hands the frame's changes, in order, to a writer thread that commits them in one SQLite
//   transaction (WAL, synchronous=FULL). If the writer falls behind, the frames waiting for it
//   go into one transaction together. EndFrame only moves a vector under a mutex.
// - Flush (and Save) return once every change made so far has been written; Close flushes,
//   stops the writer and empties the store. A batch counted by CommittedBatches() is on disk
//   and survives the process being killed.
// - Open loads <dataDir>/prefs.db, creating the folder and the file if needed. A file that is
//   not a SQLite database, fails `PRAGMA integrity_check`, or has a layout this code does not
//   know is renamed to prefs.db.corrupt-<unix seconds> (its -wal and -shm files too), one error
//   line says where it went, and the store starts empty. So is a prefs.db that is a FIFO, a
//   device or a link to nothing. A -wal or -shm that is not a regular file holds nothing: it
//   alone is renamed to <name>.corrupt-<unix seconds>, with one warning line. If the file
//   cannot be opened or moved aside at all, Open logs one error line, returns false and the
//   store runs in memory only.
// - A file that exists but cannot be opened for writing (read-only file or folder, full disk) is
//   opened read-only: its values load, one warning line says that progress will not be saved,
//   and Open returns true. The changes stay in memory; with every batch the writer tries to open
//   the file for writing again, and once that works they are committed and one line says so.
// - Open after any fork(): the connection and the writer thread belong to the opening process.
// - Every write is traced as kind "pref": key, type ("int", "float", "string") and value; a
//   delete as key and deleted: true; DeleteAll as deleted_all: true.
// - A Set of the value a key already has is traced but writes nothing; a DeleteKey of an
//   absent key does nothing at all.
// - A commit that fails (disk full, I/O error) is logged once and retried with the next frame's
//   changes (a batch is all or nothing: a failure leaves none of its keys in the file); nothing
//   is dropped until Close gives up on it, with an error line.
// - Open replaces whatever is in memory with the file's contents. While running in memory only,
//   changes last until Close and are never written.
// - All calls come from the main thread.
// - File format (kept stable): one table prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value)
//   and PRAGMA user_version = 1. type is 'i' (INTEGER value), 'f' (REAL value; NULL stands for
//   NaN, which SQLite cannot store) or 's' (TEXT value).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class PlayerPrefs {
 public:
  // Engine lifecycle.
  // Opens or creates <dataDir>/prefs.db (read-only if it cannot be written); false (with a log
  // line) when running in memory only.
  static bool Open(const std::string& dataDir);
  // Once at the end of every frame: if anything changed this frame, hand the batch to the
  // writer thread. Never blocks on the disk.
  static void EndFrame();
  // Synchronous: returns when every change so far has been committed (pause, quit).
  static void Flush();
  // Flush, stop the writer, close the file; the store is then empty and in memory again.
  static void Close();
  // Frame batches the writer has committed since the process started (tests, crash tests).
  static uint64_t CommittedBatches();

  // Game API.
  static void SetInt(const std::string& key, int value);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetFloat(const std::string& key, float value);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static void SetString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();  // same as Flush

  struct Entry {
    std::string key;
    char type = 'i';    // 'i', 'f' or 's'
    std::string value;  // the value as text: decimal int, shortest round-trip float, raw string
  };
  // Every key, sorted, for the `prefs list` subcommand.
  static std::vector<Entry> All();
};

}  // namespace eng
