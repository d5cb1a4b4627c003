// cambio backup DIR and cambio restore DIR (docs/backup.md).
//
// A backup is a folder of its own, outside the data root: one save file per record file of the
// root (the format of cambio-files save), each made from one committed state of its file while
// the counters go on posting; the root's plain files (configuration, logs, spool) as files; and
// a manifest that names each with its record count or size and CRC, written last, once every
// copy has been read back and found to match. A backup that fails in any file leaves nothing.
//
// A restore checks the manifest and every copy before it touches the root; puts the record files
// back (each whole or not at all) and the plain files; and reads every file back to check it.
// The root's storage settings (recmgr.toml) are the root's own: never backed up, never replaced,
// so a backup of a root of LMDB files restores onto a PostgreSQL server and back.
//
// Each answers its exit code: 0 done, 1 a file that failed (named on stderr), 2 a folder the
// command cannot work with (named on stderr).
#ifndef CAMBIO_APPS_CAMBIO_BACKUP_COMMAND_HPP_
#define CAMBIO_APPS_CAMBIO_BACKUP_COMMAND_HPP_

#include <string>

namespace cambio::app {

// Backs up the current data root into dir, which must be missing or empty and lie outside the
// root; progress: a line on stderr before each record file.
int run_backup(const std::string& dir, bool progress);

// Restores the backup in dir into the current data root, which must be empty (or hold only its
// recmgr.toml) unless force is given: then its files are cleared first, recmgr.toml kept.
int run_restore(const std::string& dir, bool force);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_BACKUP_COMMAND_HPP_
