// The LMDB environment of one record file, shared by every handle on that file in this process.
//
// LMDB forbids opening one environment twice in a process, so environments are kept in a table
// by device and inode and counted by the handles (and the transaction) that use them. The last
// ones used stay open for a while after their last handle closed (a file opened and closed on
// every call is not mapped anew each time), until they are pushed out or their file is removed
// or replaced. The environment owns the process's descriptor on the lock file for
// the writer lock, grows the map before it fills, and adopts a map another process grew.
//
// Writes: begin_write takes the writer lock (trying for a short bound, then answering 84) and a
// write transaction; commit syncs when asked and lets the writer lock go.
#ifndef CAMBIO_RECMGR_LMDB_ENVIRONMENT_HPP_
#define CAMBIO_RECMGR_LMDB_ENVIRONMENT_HPP_

#include <lmdb.h>
#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "recmgr/file_spec.hpp"
#include "recmgr/lmdb/fault_guard.hpp"
#include "recmgr/lmdb/record_tables.hpp"
#include "recmgr/lmdb/writer_gate.hpp"
#include "recmgr/status.hpp"

namespace cambio::recmgr {

// Whoever keeps a read snapshot of an environment open between calls (a handle): told to let
// it go before the map changes, and to give it back altogether before the file is mapped anew.
class SnapshotHolder {
 public:
  virtual ~SnapshotHolder() = default;
  virtual void drop_snapshot() = 0;
  virtual void release_snapshot() = 0;
};

class Environment {
 public:
  // The environment of the record file at path (a file-system path). status: 0, 12 when there
  // is no file, 30 when it is no record file, 2 for an I/O failure.
  // root_store: the file is the root's store (root_store.hpp), which holds the root's files under
  // a catalogue rather than one file's tables.
  static std::shared_ptr<Environment> open(const std::string& path, Status* status,
                                           bool root_store = false);
  ~Environment();
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  const std::string& path() const { return path_; }
  // Whether info (a stat of some path) is this environment's file.
  bool is_file(const struct stat& info) const {
    return info.st_dev == device_ && info.st_ino == inode_;
  }
  // The tables of the record file a store of one file holds.
  const RecordTables& tables() const { return tables_; }
  bool root_store() const { return root_store_; }
  // The root store's catalogue (host path below the root to file number) and its own entries.
  MDB_dbi catalogue() const { return catalogue_; }
  MDB_dbi store_entries() const { return store_entries_; }
  // The tables of the store's files this process has opened, by file number, and the
  // catalogue's version they were opened at (root_store.hpp).
  std::map<std::uint64_t, RecordTables>& store_tables() { return store_tables_; }
  std::uint64_t& store_tables_version() { return store_tables_version_; }
  MDB_env* env() const { return env_; }

  // Whether the file was removed from the disk (its name gone) while mapped.
  bool removed() const;
  // Whether the file holds every page its header counts: a file cut short does not, and
  // reading its missing pages through the map would fault.
  bool holds_pages() const;

  // The id of the newest transaction committed by anyone.
  std::uint64_t last_committed() const;

  // Functions below answer either a Status or an LMDB result (an int: MDB_SUCCESS, an MDB_
  // code or an errno), as their types say.

  // 84 when another process keeps writing past the writer bound, 18 for a full disk.
  Status begin_write(MDB_txn** txn);
  // Waits (within the writer bound) until no write transaction of another process is open on
  // the file; false when one still is.
  bool wait_for_writers();
  // A status, or a full map that needs to grow before the write is tried again.
  WriteResult commit(MDB_txn* txn, bool sync);
  void abort(MDB_txn* txn);
  // A read transaction; adopts a map another process grew. An LMDB result.
  int begin_read(MDB_txn** txn);
  int renew_read(MDB_txn* txn);

  // Doubles the map, after every snapshot of it in this process has been let go. An LMDB
  // result.
  int grow_map();
  // Before the process's transaction first writes the file (mapped plainly): a write
  // transaction cannot grow the map while it runs, so the map is made to hold everything the
  // file's disk can still give it. The disk, not the map, then bounds what the transaction can
  // write. The map costs address space only; it is made no larger than the process can map.
  Status map_for_transaction();

  void add_holder(SnapshotHolder* holder);
  void remove_holder(SnapshotHolder* holder);

  // How this process maps the file. While every handle of this process on it writes unsynced
  // (accelerated opens, besides read-only ones), the file is mapped writable and written through
  // the map, without read-ahead: a commit then writes no page of its own. Synced commits need
  // the plain mapping (syncing a written map flushes all of it), so a synced handle's Open and
  // the process's transaction map the file plainly again. Each answers a status; the file is
  // mapped anew only between writes.
  Status map_for_unsynced_writes();  // for an accelerated Open that finds no other handle
  Status map_for_synced_writes();
  bool written_through_map() const { return written_map_; }

  // After a fault on the file's map (fault_guard.hpp): undoes the open write, lets every
  // snapshot go and takes the environment out of the process's table, so that an Open maps the
  // file anew. Its handles answer 3006 until they are closed.
  void mark_broken();
  bool broken() const { return broken_; }

  // In a child process: every environment the parent had open is let go of without a call into
  // LMDB (its map, its reader slots and its write belong to the parent, which goes on using
  // them); its handles answer 3006 and an Open maps the file anew for the child.
  static void abandon_all_after_fork();
  // The file lies on a medium that cannot be written: only read-only opens are possible, and
  // there are no locks (nobody can write there).
  bool read_only_medium() const { return read_only_medium_; }

 private:
  Environment() = default;
  // Maps the file at path_ (info: its stat), with LMDB's reader table beside it; a map of
  // map_size bytes, or of twice what the file holds when 0.
  Status map(const struct stat& info, std::size_t map_size = 0);
  // Closes the map (and LMDB's hold on its reader table).
  void close_map();
  // For an Open that fails: the lock file it made goes again.
  void remove_made_lock_file();
  // Maps the file anew, written through the map or not.
  Status remap(bool written_map);
  // Reads the file's tables and specification in a read transaction.
  Status load_tables();
  Status load(MDB_txn* txn);
  void drop_snapshots();
  void abandon();
  // Whether the file holds a synced write, as txn sees it (remembered once it does).
  bool marked_synced(MDB_txn* txn);
  Status make_room();  // 18 when the disk cannot give the room
  // After another process grew the file past this map: the map that process recorded, or for
  // a file written through its map one twice what the file holds (as remap makes it), since
  // such a file is made as long as its map. An LMDB result.
  int adopt_grown_map();
  // The data file as stat sees it now, with the last committed transaction.
  bool file_state(WriterGate::CheckedState* state) const;
  // Whether the last whole check of the pages left the file in this state (writer_gate.hpp).
  bool checked_as(const WriterGate::CheckedState& state) const;
  // After a sound check that began in state before.
  void note_checked(const WriterGate::CheckedState& before);
  // Takes the writer lock (writer_gate_.lock_within); when a writer died holding it, first
  // makes LMDB take the dead writer's last commit into account.
  bool lock_writer_gate(int wait_ms);
  // Maps the writer lock's page when it is not yet: 18 while the disk has no room for it.
  Status attach_writer_gate();
  bool disk_nearly_full() const;

  std::string path_;
  RecordTables tables_;
  bool root_store_ = false;
  MDB_dbi catalogue_ = 0;
  MDB_dbi store_entries_ = 0;
  std::map<std::uint64_t, RecordTables> store_tables_;
  std::uint64_t store_tables_version_ = ~std::uint64_t{0};
  MDB_env* env_ = nullptr;
  int lock_fd_ = -1;
  bool made_lock_file_ = false;  // this process's Open made the lock file
  WriterGate writer_gate_;       // on lock_fd_
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::vector<SnapshotHolder*> holders_;
  MDB_txn* open_write_ = nullptr;  // the write transaction begun and not yet ended
  bool broken_ = false;
  bool read_only_medium_ = false;     // opened for reading only: the medium cannot be written
  bool written_map_ = false;          // mapped writable and written through the map
  bool holds_synced_writes_ = false;  // a synced commit wrote the file
  bool carry_checked_ = false;        // the open write began in the checked state
  std::size_t reserved_ = 0;          // disk room reserved for the file, in bytes
  OwnedMappings mapped_;              // the data file and its reader table, while mapped
};

// Names inside the data file.
inline constexpr const char* kMetaTable = "meta";
inline constexpr const char* kRecordsTable = "records";
inline constexpr const char* kFormatEntry = "format";
inline constexpr const char* kSpecEntry = "specification";
inline constexpr const char* kNextIdEntry = "next-id";
// Present once a synced commit (a normal, verify or exclusive open, or End Transaction) wrote the
// file: every later commit on it is synced too.
inline constexpr const char* kSyncedEntry = "synced";
inline constexpr const char* kFormatMark = "cambio record file 1";
// Names inside the root's store.
inline constexpr const char* kStoreTable = "store";
inline constexpr const char* kCatalogueTable = "catalogue";
inline constexpr const char* kNextFileEntry = "next-file";
// One more at every Create and removal: another process's tables are opened anew.
inline constexpr const char* kCatalogueVersionEntry = "catalogue-version";
inline constexpr const char* kStoreFormatMark = "cambio root store 1";

// Opens a fresh environment on a new file, for Create; mapped owns its files while it is open.
int open_new_environment(const std::string& path, MDB_env** env, OwnedMappings* mapped,
                         bool root_store = false);

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_LMDB_ENVIRONMENT_HPP_
