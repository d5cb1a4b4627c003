// cambio restore DIR [--force] (docs/backup.md): a backup that cambio backup made put back into
// the current data root.
//
// A restore checks the manifest and every copy before it touches the root; puts the record files
// back (each whole or not at all) and the plain files; and reads every file back to check it.
// The root's storage settings (recmgr.toml) are the root's own: never backed up, never replaced,
// so a backup of a root of LMDB files restores onto a PostgreSQL server and back.
//
// It answers its exit code: 0 done, 1 a file that failed (named on stderr), 2 a folder the
// command cannot work with (named on stderr).
#ifndef CAMBIO_APPS_CAMBIO_BACKUP_RESTORE_COMMAND_HPP_
#define CAMBIO_APPS_CAMBIO_BACKUP_RESTORE_COMMAND_HPP_

#include <string>

namespace cambio::app {

// Restores the backup in dir into the current data root, which must be empty (or hold only its
// recmgr.toml) unless force is given: then its files are cleared first, recmgr.toml kept.
int run_restore(const std::string& dir, bool force);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_BACKUP_RESTORE_COMMAND_HPP_
