// A host file described as data: the record-manager file the reference host keeps under a host
// path, with its record length, page size and key segments. One description serves every host
// access routine over that file: it gives the file specification that Create takes and cuts key
// values out of records.
//
// Segments are listed key by key, key 0 first, as the file specification lists them: a segment
// whose flags hold RECMGR_KEY_SEGMENTED (16) is followed by another segment of the same key.
// Positions count from 1. A description is the program's own data, written next to the file's
// record layout; a segment reaching past the record is refused by Create, and key_of never
// reads past the record it is given.
//
// A file with a routine name is looked up in the file-location table under that name when it is
// first opened or created (locations/file_lookup.hpp): the entry's first location is where it
// lives, and host_path only where there is no entry. A file without one is always at host_path;
// the table's own file is such a file.
#ifndef CAMBIO_HOST_FILES_HOST_FILE_LAYOUT_HPP_
#define CAMBIO_HOST_FILES_HOST_FILE_LAYOUT_HPP_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "records/file_specification.hpp"

namespace cambio::host {

// A key segment: position in the record counting from 1, length, and the flags
// RECMGR_KEY_DUPLICATES, _MODIFIABLE, _SEGMENTED.
using KeySegment = records::file_specification::Segment;

// Makes a file that is missing, with its first contents; answers a record-manager status, 0 when
// the file is there afterwards. common is the caller's common area, or nullptr.
using MakeMissingFile = int (*)(void* common);

struct HostFileLayout {
  std::string_view host_path;  // "HOST\\FILELOC.DAT"; at most 44 characters
  std::uint16_t record_length;
  std::uint16_t page_size;
  std::span<const KeySegment> segments;
  // How a missing file is made; nullptr: it is created empty with the file specification.
  MakeMissingFile make_missing = nullptr;
  // The name the file is looked up under in the file-location table ("GLIRR04"); empty: none.
  std::string_view routine = {};
};

// The file specification Create takes: 16 bytes of file part and 16 per segment, the bytes it
// does not read zero.
std::string file_specification(const HostFileLayout& layout);

std::size_t key_count(const HostFileLayout& layout);

// The segments of one key; empty for a key number the file does not have.
std::span<const KeySegment> key_segments(const HostFileLayout& layout, std::size_t key);

// The length of a key's value: the sum of its segments' lengths.
std::size_t key_length(const HostFileLayout& layout, std::size_t key);

// The key value of a record: the key's segments, in order. Bytes a segment would take from
// beyond the record are spaces.
std::string key_of(const HostFileLayout& layout, std::size_t key, std::span<const char> record);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_FILES_HOST_FILE_LAYOUT_HPP_
