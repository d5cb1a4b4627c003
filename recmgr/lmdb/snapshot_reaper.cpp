#include "recmgr/lmdb/snapshot_reaper.hpp"

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "recmgr/entry_lock.hpp"
#include "recmgr/lmdb/handle_table.hpp"

namespace cambio::recmgr {
namespace {

class SnapshotReaper {
 public:
  static SnapshotReaper& instance() {
    // Never destroyed: the thread may still look at it while the process ends.
    static auto* reaper = new SnapshotReaper;
    return *reaper;
  }

  void watch() {
    if (watching_) return;
    watching_ = true;
    if (!started_) start();
    wake_->notify_one();
  }

  // Ends the thread and waits (a short while at most) until it has left its loop.
  void stop() {
    std::unique_lock<std::mutex> lock(entry_lock());
    if (!started_) return;
    stopping_ = true;
    wake_->notify_one();
    done_->wait_for(lock, std::chrono::seconds(1), [this] { return !running_; });
  }

 private:
  SnapshotReaper() {
    pthread_atfork([] { entry_lock().lock(); }, [] { entry_lock().unlock(); },
                   [] {
                     // The child has no thread of ours: it starts one when it needs one. The
                     // condition variables still count the parent's thread as waiting, and
                     // signalling them would wait for it forever: the child takes new ones
                     // (the old ones are left as they are).
                     SnapshotReaper& reaper = instance();
                     reaper.wake_ = new std::condition_variable;
                     reaper.done_ = new std::condition_variable;
                     reaper.started_ = false;
                     reaper.running_ = false;
                     reaper.watching_ = false;
                     entry_lock().unlock();
                   });
  }

  void start() {
    started_ = true;
    running_ = true;
    stopping_ = false;
    std::thread([this] { run(); }).detach();
  }

  void run() {
    std::unique_lock<std::mutex> lock(entry_lock());
    while (!stopping_) {
      if (!watching_) {
        wake_->wait(lock);
        continue;
      }
      wake_->wait_for(lock, kIdleRound);
      if (stopping_) break;
      watching_ = HandleTable::instance().reap_idle_snapshots();
    }
    running_ = false;
    done_->notify_all();
  }

  std::condition_variable* wake_ = new std::condition_variable;
  std::condition_variable* done_ = new std::condition_variable;
  bool started_ = false;
  bool running_ = false;
  bool stopping_ = false;
  bool watching_ = false;  // some handle holds a snapshot
};

// Stops the thread before the process ends, so it never runs while libraries go away.
struct StopAtExit {
  ~StopAtExit() { SnapshotReaper::instance().stop(); }
} stop_at_exit;

}  // namespace

void watch_snapshots() { SnapshotReaper::instance().watch(); }

}  // namespace cambio::recmgr
