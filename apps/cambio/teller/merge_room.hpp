// The room a transfer-file merge needs on the disk that holds the operations file, and the room
// that disk has.
//
// In the record manager's LMDB storage a record takes its bytes with its id and version, and
// each key one entry: the key's value and the record's id; each beside a small header in its
// page. On pages filled to the brim that is the least a merge needs: a disk with less room free
// cannot take it. The pages of a B-tree are seldom full, so a merge takes about half as much
// again (a merge in key order into a fresh operations file: bench/merge_bench).
#ifndef CAMBIO_APPS_CAMBIO_TELLER_MERGE_ROOM_HPP_
#define CAMBIO_APPS_CAMBIO_TELLER_MERGE_ROOM_HPP_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cambio::app {

// What Stat tells of a record file: its record count, record length and each key's length.
struct RecordFileFacts {
  std::uint64_t records = 0;
  std::uint64_t record_length = 0;
  std::vector<std::uint64_t> key_lengths;
};

// The facts from a file specification as Stat writes it (docs/recmgr.md); nullopt when the
// image is too short for the keys it counts.
std::optional<RecordFileFacts> facts_of_specification(const std::string& image);

struct MergeRoom {
  std::uint64_t least = 0;  // bytes
  std::uint64_t about = 0;  // bytes
};

// The room a merge of every record of a file with these facts needs.
MergeRoom merge_room(const RecordFileFacts& transfer);

// The disk that holds a place below the data root (a file-system path, which need not exist
// yet): the folder named for it (the root when the place is on the root's disk) and its free
// room in bytes, as a process of this user may fill it.
struct DiskRoom {
  std::string folder;
  std::uint64_t free = 0;
};
std::optional<DiskRoom> disk_room_of(const std::string& place);

// Whether the data root keeps its record files on its own disk (LMDB, in its one store or in
// files of their own), not on a database server.
bool records_on_the_roots_disk();

// "the disk holding FOLDER has N MB free; the merge needs about M MB" (or "needs more than
// that" when the estimate fits and the merge still ran out of room).
std::string disk_room_words(const DiskRoom& disk, const MergeRoom& room);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_TELLER_MERGE_ROOM_HPP_
