#include "recmgr/entry_lock.hpp"

namespace cambio::recmgr {

std::mutex& entry_lock() {
  // Never destroyed: the reaper thread and fork handlers may use it while the process ends.
  static auto* lock = new std::mutex;
  return *lock;
}

}  // namespace cambio::recmgr
