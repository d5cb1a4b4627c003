// A record file's save file (the format of cambio-files save, apps/cambio-files/save_file.hpp)
// made from one committed state of the file (recmgr_snapshot_walk in cambio/recmgr.h), so that
// a file copied while the counters post is a state it really had; and a save file read back
// whole and checked.
#ifndef CAMBIO_APPS_CAMBIO_BACKUP_SNAPSHOT_SAVE_HPP_
#define CAMBIO_APPS_CAMBIO_BACKUP_SNAPSHOT_SAVE_HPP_

#include <istream>
#include <string>

#include "apps/cambio-files/cambio_files.hpp"
#include "apps/cambio/backup/record_tally.hpp"

namespace cambio::app {

struct SavedRecords {
  files::FileSpec spec;  // as Stat gave it, the record count of the state saved
  RecordTally tally;
};

// Writes the save file at save_path (a new file, whole or not at all, synced). Throws
// files::Failure naming the record file and the cause.
SavedRecords save_snapshot(const std::string& host_path, const std::string& save_path);

// Reads the save file at save_path to its end, its checksum and counts checked. Throws
// files::Failure naming the save file and what is wrong.
SavedRecords read_save_file(const std::string& save_path);
// The same from a stream open on it, named name in messages.
SavedRecords read_save_file(std::istream& in, const std::string& name);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_BACKUP_SNAPSHOT_SAVE_HPP_
