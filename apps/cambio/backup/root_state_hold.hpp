// One state of the whole root held while a backup reads its record files
// (recmgr_snapshot_begin and recmgr_snapshot_end): the files it saves agree with one another.
#ifndef CAMBIO_APPS_CAMBIO_BACKUP_ROOT_STATE_HOLD_HPP_
#define CAMBIO_APPS_CAMBIO_BACKUP_ROOT_STATE_HOLD_HPP_

#include <fmt/format.h>

#include "apps/cambio-files/cambio_files.hpp"
#include "cambio/recmgr.h"

namespace cambio::app {

class RootStateHold {
 public:
  RootStateHold() {
    if (const int status = recmgr_snapshot_begin(); status != RECMGR_STATUS_OK) {
      throw files::Failure(fmt::format(
          "one state of the root's record files cannot be held (record manager status {})",
          status));
    }
  }
  ~RootStateHold() {
    if (held_) recmgr_snapshot_end();
  }
  RootStateHold(const RootStateHold&) = delete;
  RootStateHold& operator=(const RootStateHold&) = delete;

  // Lets the state go; a server that cannot end it cleanly is said as a failure.
  void end() {
    held_ = false;
    if (const int status = recmgr_snapshot_end(); status != RECMGR_STATUS_OK) {
      throw files::Failure(fmt::format(
          "the state of the root's record files read for the backup cannot be ended (record "
          "manager status {})",
          status));
    }
  }

 private:
  bool held_ = true;
};

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_BACKUP_ROOT_STATE_HOLD_HPP_
