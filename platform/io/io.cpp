#include "platform/io/io.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace plat {
namespace {

struct Writer {
  std::mutex mutex;
  std::condition_variable wake;  // a job was queued
  std::condition_variable idle;  // a job finished
  std::deque<std::function<void()>> jobs;
  uint64_t submitted = 0;
  uint64_t done = 0;
  std::thread thread;

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return !jobs.empty(); });
      std::function<void()> job = std::move(jobs.front());
      jobs.pop_front();
      lock.unlock();
      job();
      lock.lock();
      ++done;
      idle.notify_all();
    }
  }
};

std::mutex gOwnerMutex;
Writer* gWriter = nullptr;  // never deleted: the thread lives until the process ends
pid_t gWriterPid = 0;
bool gAtExitRegistered = false;

// The writer of this process, started on first use.
Writer& Get() {
  std::lock_guard<std::mutex> lock(gOwnerMutex);
  if (!gWriter || gWriterPid != ::getpid()) {
    // A writer made before a fork() has no thread in this process; it is left as it is.
    gWriter = new Writer();
    gWriterPid = ::getpid();
    gWriter->thread = std::thread([w = gWriter] { w->Run(); });
    gWriter->thread.detach();
    if (!gAtExitRegistered) {
      gAtExitRegistered = true;
      std::atexit([] { FileWriter::Drain(); });
    }
  }
  return *gWriter;
}

}  // namespace

void FileWriter::Submit(std::function<void()> job) {
  Writer& w = Get();
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.jobs.push_back(std::move(job));
    ++w.submitted;
  }
  w.wake.notify_one();
}

void FileWriter::Drain() {
  Writer* w = nullptr;
  {
    std::lock_guard<std::mutex> lock(gOwnerMutex);
    if (!gWriter || gWriterPid != ::getpid()) return;  // nothing submitted in this process
    w = gWriter;
  }
  std::unique_lock<std::mutex> lock(w->mutex);
  const uint64_t target = w->submitted;
  w->idle.wait(lock, [&] { return w->done >= target; });
}

}  // namespace plat
