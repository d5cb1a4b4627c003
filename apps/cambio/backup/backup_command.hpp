// cambio backup DIR (docs/backup.md); cambio restore puts a backup back (restore_command.hpp).
//
// A backup is a folder of its own, outside the data root: one save file per record file of the
// root (the format of cambio-files save), each made from one committed state of its file while
// the counters go on posting; the root's plain files (configuration, logs, spool) as files; and
// a manifest that names each with its record count or size and CRC, written last, once every
// copy has been read back and found to match. A backup that fails in any file leaves nothing.
//
// The root's storage settings (recmgr.toml) are the root's own: never backed up, so a backup of
// a root of LMDB files restores onto a PostgreSQL server and back.
//
// It answers its exit code: 0 done, 1 a file that failed (named on stderr), 2 a folder the
// command cannot work with (named on stderr).
#ifndef CAMBIO_APPS_CAMBIO_BACKUP_BACKUP_COMMAND_HPP_
#define CAMBIO_APPS_CAMBIO_BACKUP_BACKUP_COMMAND_HPP_

#include <string>

namespace cambio::app {

// Backs up the current data root into dir, which must be missing or empty and lie outside the
// root; progress: a line on stderr before each record file.
int run_backup(const std::string& dir, bool progress);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_BACKUP_BACKUP_COMMAND_HPP_
