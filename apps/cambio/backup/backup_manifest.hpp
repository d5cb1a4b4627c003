// The manifest of a backup folder (docs/backup.md): what the backup holds and how to check it,
// one entry a line, in a file MANIFEST beside the copies.
//
//   cambio backup 1
//   record-file RECORDS CRC SAVE-FILE HOST-PATH      one per record file, its save file
//   plain-file BYTES CRC MODE PATH                   one per plain file, kept as files/PATH
//   end RECORD-FILES PLAIN-FILES CRC                 CRC of every byte before this line
//
// Numbers are decimal, CRCs 8 hex digits (CRC-32: record_tally.hpp for a record file's records,
// the bytes for a plain file), the mode octal. A path is the rest of its line, with '%', bytes
// below 0x20 and from 0x7F up written as %XX. A manifest is read without trust: a wrong line, a
// save file named outside records/, a path that climbs out of its folder or names the root's
// storage settings, an entry given twice or a checksum that does not match is refused with the
// line it is on.
#ifndef CAMBIO_APPS_CAMBIO_BACKUP_BACKUP_MANIFEST_HPP_
#define CAMBIO_APPS_CAMBIO_BACKUP_BACKUP_MANIFEST_HPP_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cambio::app {

inline constexpr std::string_view kManifestName = "MANIFEST";
inline constexpr std::string_view kSaveFolder = "records";
inline constexpr std::string_view kPlainFolder = "files";
// The root's storage settings belong to the root, not to its data: never backed up or restored.
inline constexpr std::string_view kStorageSettingsName = "recmgr.toml";

struct RecordFileEntry {
  std::string host_path;  // C:\CAMBIO\DATA\ZUVOA02.DAT
  std::string save_file;  // records/0003.save, below the backup folder
  std::uint64_t records = 0;
  std::uint32_t crc = 0;
  bool operator==(const RecordFileEntry&) const = default;
};

struct PlainFileEntry {
  std::string path;  // below the root, '/'-separated: HOST/SETTINGS.CFG
  std::uint64_t bytes = 0;
  std::uint32_t crc = 0;
  std::uint32_t mode = 0644;
  bool operator==(const PlainFileEntry&) const = default;
};

struct BackupManifest {
  std::vector<RecordFileEntry> record_files;
  std::vector<PlainFileEntry> plain_files;
  bool operator==(const BackupManifest&) const = default;
};

// Where a file of the backup folder dir lies: relative is below it (a save file, the manifest);
// a plain file's copy is below its files/ folder at the plain file's path below the root.
std::string in_backup(const std::string& dir, std::string_view relative);
std::string plain_copy(const std::string& dir, const PlainFileEntry& entry);

// What a backup holds, in words: "28 record files (480 records) and 17 plain files".
std::string backup_contents(const BackupManifest& manifest);

// The save file of the n-th record file (from 1): records/0003.save.
std::string save_file_name(std::size_t n);

// Why a path below the root cannot be a plain file's in a backup, or empty.
std::string plain_path_refusal(std::string_view path);

std::string manifest_text(const BackupManifest& manifest);

// Throws files::Failure naming the manifest by name and the line when the text is no sound
// manifest.
BackupManifest parse_manifest(std::string_view text, const std::string& name);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_BACKUP_BACKUP_MANIFEST_HPP_
