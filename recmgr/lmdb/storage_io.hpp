// The record manager's own file operations, behind one seam.
//
// Everything the record manager does to files outside the storage engine's pages goes through
// StorageIo: looking at a name without following a link, making side files, reserving room for
// a file's next writes, the private folder Create builds in, putting a built file in place, and
// the commit that ends a write. Tests put a fault-injecting StorageIo in place (disk full, I/O
// error) to reach the branches that handle those failures.
//
// Modes: a record file has the file mode of its place below the root (runtime/root_files.hpp);
// its side files NAME-lock and NAME-locks are its owner's only, whatever the root's group, since
// whoever may read them may take the byte locks every process waits on.
//
// Links: a link as the last part of a record file's path, or of a side file's (NAME-lock,
// NAME-locks), is never followed; the path is refused with 11. Links in the folders above are
// followed, as everywhere below the data root.
#ifndef CAMBIO_RECMGR_LMDB_STORAGE_IO_HPP_
#define CAMBIO_RECMGR_LMDB_STORAGE_IO_HPP_

#include <lmdb.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

namespace cambio::recmgr {

class StorageIo {
 public:
  virtual ~StorageIo() = default;
  // lstat: 0, or errno.
  virtual int look(const std::string& path, struct stat* info);
  // Makes a side file with mode when it is missing (whatever the umask), never through a link:
  // 0, or errno (ELOOP for a link). One that is there keeps its mode.
  virtual int make_side_file(const std::string& path, mode_t mode);
  // Reserves disk room for the file of fd up to length bytes without changing its size: 0, or
  // errno (ENOSPC, EDQUOT; EOPNOTSUPP where the file system cannot).
  virtual int reserve(int fd, off_t length);
  // Gives the file of fd disk room for its first length bytes, growing it when shorter: 0, or
  // errno (ENOSPC, EDQUOT).
  virtual int extend(int fd, off_t length);
  // A private folder beside path for Create to build in: its path, or empty with errno set.
  virtual std::string make_build_folder(const std::string& path);
  // rename: 0, or errno.
  virtual int put_in_place(const std::string& from, const std::string& to);
  // Commits a write transaction: an LMDB result. A failed commit has undone the transaction.
  virtual int commit(MDB_txn* txn);
  // Whether the disk that holds path has less room left than one more write may need; a write
  // that failed with an I/O error then answers 18.
  virtual bool disk_nearly_full(const std::string& path);
  // The smallest map a file is given (the map then grows with the file, and before the
  // process's transaction writes it, to what its disk can still give it).
  virtual std::size_t least_map_size();
  // The free room, in bytes, on the disk that holds path; nullopt when it cannot be asked.
  virtual std::optional<std::uint64_t> disk_room(const std::string& path);
};

StorageIo& storage_io();
// Puts another StorageIo in place (nullptr: the real one again). For tests.
void set_storage_io(StorageIo* io);

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_LMDB_STORAGE_IO_HPP_
