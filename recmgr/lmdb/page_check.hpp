// The whole-file check of a record file's pages, made before a process first uses the file.
//
// The storage (LMDB) trusts its pages: a damaged page can make it read or write outside a
// page, or search for ever. So the first time a process maps a record file, every page that
// the header's trees reach is read (with pread, never through the map) and checked: its
// number, its kind and the kind its place in the tree asks for, its header bounds, every node
// inside the page, keys in strictly rising order within the bounds its parent gives, overflow
// pages inside the file and not shared, no page reached twice, every tree as deep and as large
// as its header says, and the free list naming only pages inside the file that no tree uses.
//
// The check reads the trees of one committed state: it holds a read snapshot, so no writer can
// reuse those pages while it reads them. The header pages it reads must be the snapshot's; when
// writers move on meanwhile it takes a new snapshot and tries again.
//
// The layout read here is LMDB's data file format 1 on a 64-bit little-endian machine, the one
// every record file of this record manager is made in.
#ifndef CAMBIO_RECMGR_LMDB_PAGE_CHECK_HPP_
#define CAMBIO_RECMGR_LMDB_PAGE_CHECK_HPP_

#include <lmdb.h>

#include <cstdint>
#include <string>

namespace cambio::recmgr {

struct PageCheckResult {
  bool sound = false;
  std::string problem;  // what is wrong, in words, when not sound
  std::uint64_t pages_read = 0;
  // The LMDB result when the check could not begin its read snapshot (no damage found then).
  int storage_result = MDB_SUCCESS;
  // Writers kept moving past every snapshot the check took: the file was not read, and nothing
  // is known to be wrong with it.
  bool busy = false;
};

// Checks the file of env. Uses a read transaction of its own.
PageCheckResult check_pages(MDB_env* env);

// Whether the two header pages of the file at fd are a record file's, read before LMDB is let
// near them: both carry the format's mark and version and the same page size, a power of two
// of 4 KiB to 64 KiB (LMDB divides by it).
bool headers_sound(int fd);

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_LMDB_PAGE_CHECK_HPP_
