// platform/io: plat::FileWriter, the one background thread that does the game's small file
// writes (the event vault, the analytics log), so the game thread never opens, writes or syncs.
//
// Contract
// - Submit hands a job (a closure that does the open/write/rename/fsync itself, with the bytes
//   and the path it was given) to the writer thread. Jobs run one at a time, in submission
//   order. Submit never touches the disk; the thread starts on the first Submit.
// - Drain returns once every job submitted so far has run. Owners of pending writes drain when
//   they end (a clean shutdown loses nothing), and the process drains at exit as a last resort.
// - A job reports its own failures (one log line); the writer only runs it.
// - After fork() the child gets a writer of its own on its first Submit; jobs still queued in the
//   parent's writer are the parent's.
// - Any thread may call Submit and Drain; a job must not call Drain.
#pragma once

#include <functional>

namespace plat {

class FileWriter {
 public:
  static void Submit(std::function<void()> job);
  static void Drain();
};

}  // namespace plat
