// A walk of one record file on a PostgreSQL server from one committed state of it
// (recmgr_snapshot_walk in cambio/recmgr.h): its catalogue entry, its record count and its
// records in id order, read inside one REPEATABLE READ transaction of its own, so every
// statement sees the state the first one saw, whatever others commit meanwhile.
#ifndef CAMBIO_RECMGR_POSTGRESQL_FILE_SNAPSHOT_HPP_
#define CAMBIO_RECMGR_POSTGRESQL_FILE_SNAPSHOT_HPP_

#include "recmgr/snapshot_walk.hpp"
#include "recmgr/status.hpp"
#include "recmgr/storage_choice.hpp"

namespace cambio::recmgr::postgresql {

// The file a 44-character host path names. Holds the file's open lock shared while it reads
// (85 when another handle holds it exclusive); never answers 3006, as an Open does not.
Status walk_snapshot(const char* host_path, const StorageChoice& choice, SnapshotWalk& walk);

// One state of every table of the root (root_state.hpp): a REPEATABLE READ transaction of the
// root's session, its snapshot taken at once; walks in between read through it.
Status begin_root_snapshot(const StorageChoice& choice);
Status end_root_snapshot(const StorageChoice& choice);

}  // namespace cambio::recmgr::postgresql

#endif  // CAMBIO_RECMGR_POSTGRESQL_FILE_SNAPSHOT_HPP_
