#include "apps/cambio/teller/merge_room.hpp"

#include <fmt/format.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "cambio/recmgr.h"
#include "runtime/host_path.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::app {
namespace {

// The record manager's stored form (docs/recmgr.md): a record's id and version, and the page's
// header and pointer for each record and each key entry.
constexpr std::uint64_t kRecordOverhead = 8 + 8 + 8 + 2;
constexpr std::uint64_t kEntryOverhead = 8 + 8 + 2;
constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;

std::uint16_t le16(const std::string& image, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(image[offset]) |
                                    static_cast<unsigned char>(image[offset + 1]) << 8);
}

}  // namespace

std::optional<RecordFileFacts> facts_of_specification(const std::string& image) {
  constexpr std::size_t kHeader = 16;
  constexpr std::size_t kSegment = 16;
  constexpr std::uint16_t kAnotherSegment = 16;
  if (image.size() < kHeader) return std::nullopt;
  RecordFileFacts facts;
  facts.record_length = le16(image, 0);
  std::uint32_t records = 0;
  std::memcpy(&records, image.data() + 6, 4);
  facts.records = records;
  const std::uint16_t keys = le16(image, 4);
  std::size_t offset = kHeader;
  for (std::uint16_t key = 0; key < keys; ++key) {
    std::uint64_t length = 0;
    for (bool more = true; more; offset += kSegment) {
      if (offset + kSegment > image.size()) return std::nullopt;
      length += le16(image, offset + 2);
      more = (le16(image, offset + 4) & kAnotherSegment) != 0;
    }
    facts.key_lengths.push_back(length);
  }
  return facts;
}

MergeRoom merge_room(const RecordFileFacts& transfer) {
  std::uint64_t one = transfer.record_length + kRecordOverhead;
  for (const std::uint64_t length : transfer.key_lengths) one += length + kEntryOverhead;
  const std::uint64_t least = one * transfer.records;
  return {least, least + least / 2};
}

std::optional<DiskRoom> disk_room_of(const std::string& place) {
  namespace fs = std::filesystem;
  const fs::path root = rt::data_root();
  std::error_code error;
  fs::path folder = fs::path(place).parent_path();
  while (!folder.empty() && !fs::is_directory(folder, error) && folder != folder.parent_path()) {
    folder = folder.parent_path();
  }
  struct statvfs disk {};
  if (folder.empty() || ::statvfs(folder.c_str(), &disk) != 0) return std::nullopt;
  struct stat of_folder {};
  struct stat of_root {};
  const bool on_roots_disk = ::stat(folder.c_str(), &of_folder) == 0 &&
                             ::stat(root.c_str(), &of_root) == 0 &&
                             of_folder.st_dev == of_root.st_dev;
  // The blocks a file system keeps for the superuser are room for the superuser only.
  const auto blocks = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
  return DiskRoom{on_roots_disk ? root.string() : folder.string(),
                  static_cast<std::uint64_t>(blocks) * disk.f_frsize};
}

bool records_on_the_roots_disk() {
  // A root of files of their own, or one whose store is there; a root on a server has neither.
  const int in_store = recmgr_files_on_server();
  std::error_code error;
  return in_store == 0 ||
         (in_store == 1 &&
          std::filesystem::exists(std::filesystem::path(rt::data_root()) / "recmgr.mdb", error));
}

namespace {

// Megabytes, with a tenth below ten: rounded down for room that is there, up for room needed.
std::string megabytes(std::uint64_t bytes, bool up) {
  const std::uint64_t tenths = (bytes * 10 + (up ? kMegabyte - 1 : 0)) / kMegabyte;
  if (tenths >= 100) return fmt::format("{}", tenths / 10);
  return fmt::format("{}.{}", tenths / 10, tenths % 10);
}

}  // namespace

std::string disk_room_words(const DiskRoom& disk, const MergeRoom& room) {
  const std::string free = megabytes(disk.free, false);
  if (room.about <= disk.free) {
    return fmt::format("the disk holding {} has {} MB free; the merge needs more than that",
                       rt::terminal_text(disk.folder), free);
  }
  return fmt::format("the disk holding {} has {} MB free; the merge needs about {} MB",
                     rt::terminal_text(disk.folder), free, megabytes(room.about, true));
}

}  // namespace cambio::app
