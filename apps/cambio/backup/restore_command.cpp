// cambio restore DIR [--force]: the backup checked whole first, then the root cleared (with
// --force), the record files loaded, the plain files copied, and every file read back. The
// backup is read as anyone may have made it: below its folder and below the root no link is
// followed and only regular files are read (apps/cambio-files/no_link_open.hpp), and a restored
// file gets no more permissions than a root's files have.
#include "apps/cambio/backup/restore_command.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "apps/cambio-files/cambio_files.hpp"
#include "apps/cambio/backup/backup_manifest.hpp"
#include "apps/cambio/backup/folder_nesting.hpp"
#include "apps/cambio/backup/plain_file_copy.hpp"
#include "apps/cambio/backup/record_tally.hpp"
#include "apps/cambio/backup/root_plain_files.hpp"
#include "apps/cambio/backup/snapshot_save.hpp"
#include "apps/cambio/backup/unfinished_restore.hpp"
#include "apps/cambio/interruption.hpp"
#include "cambio/recmgr.h"
#include "runtime/root_files.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::app {
namespace {

namespace fs = std::filesystem;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUnusableFolder = 2;
// Stat's record count stops here.
constexpr std::uint64_t kSaturatedCount = 0xFFFFFFFFu;

const std::string kNothingRestored = "; nothing restored, the root is as it was";

// The mode a plain file is restored with: read and write for its owner and, when the backup
// gave it so and the root's files may be read by the branch's group (rt::root_modes()), read for
// its group; never more, whatever the manifest says (no execution, no setuid, setgid or sticky
// bit, no writing by the group, nothing for others).
std::uint32_t root_file_mode(std::uint32_t backed_up) {
  return (0600 | (backed_up & 0040)) & static_cast<std::uint32_t>(rt::root_modes().file);
}

std::string names_of(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

// Every folder a path below the root lies in: "A/B/C" is in "A" and "A/B".
std::vector<std::string> folders_of(const std::string& path) {
  std::vector<std::string> folders;
  for (std::size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    folders.push_back(path.substr(0, slash));
  }
  return folders;
}

class Restore {
 public:
  Restore(std::string dir, bool force)
      : dir_(std::move(dir)), root_(root_folder()), force_(force) {}

  int run() {
    try {
      read_manifest();
      check_places();
      check_copies();
      prepare_root();
      restore_record_files();
      restore_plain_files();
      verify();
      mark_restore_finished(root_);
    } catch (const std::exception& failure) {
      fmt::print(stderr, "cambio: {}\n", rt::terminal_text(failure.what()));
      if (touched_) {
        fmt::print(stderr,
                   "cambio: the restore stopped with {} of {} and {} of {} restored in {}; the "
                   "root is not used until a restore has finished: run it again with --force{}\n",
                   restored_record_files_,
                   files::counted(manifest_.record_files.size(), "record file"), restored_plain_,
                   files::counted(manifest_.plain_files.size(), "plain file"),
                   rt::terminal_text(root_), interrupted() ? "" : " once the cause is mended");
      } else if (interrupted()) {
        fmt::print(stderr, "cambio: nothing restored, the root is as it was\n");
      }
      return interrupted() ? interrupted_exit_code() : kFailed;
    }
    fmt::print("restored {} from {} into {}, each verified{}\n", backup_contents(manifest_),
               rt::terminal_text(dir_), rt::terminal_text(root_),
               narrowed_modes_ == 0 ? ""
               : narrowed_modes_ == 1
                   ? "; the mode of 1 plain file was narrowed to what a root's files may have"
                   : fmt::format("; the modes of {} plain files were narrowed to what a root's "
                                 "files may have",
                                 narrowed_modes_));
    return kDone;
  }

 private:
  std::string in_backup(std::string_view relative) const { return app::in_backup(dir_, relative); }
  // Below the backup folder and below the root, every part opened without following a link.
  files::PathBelow below_backup(std::string_view relative) const {
    return {backup_folder_.get(), std::string(relative), dir_};
  }
  files::PathBelow plain_copy(const PlainFileEntry& entry) const {
    return below_backup(std::string(kPlainFolder) + "/" + entry.path);
  }
  files::PathBelow in_root(const std::string& relative) const {
    return {root_folder_.get(), relative, root_};
  }
  // A file of the backup, open for reading: refused by its path when it is missing, lies past a
  // link or is no regular file.
  std::unique_ptr<std::istream> open_in_backup(std::string_view relative) const {
    const files::PathBelow path = below_backup(relative);
    std::optional<files::Descriptor> opened = files::open_file_below(path);
    if (!opened)
      throw files::Failure(fmt::format("{}: cannot be read: it is missing", path.shown()));
    return std::make_unique<files::DescriptorStream>(std::move(*opened));
  }

  void read_manifest() {
    std::error_code error;
    if (!fs::is_directory(dir_, error))
      throw files::Failure(fmt::format("{}: no such folder{}", dir_, kNothingRestored));
    const std::string path = in_backup(std::string(kManifestName));
    try {
      backup_folder_ = files::open_named_folder(dir_);
      std::optional<files::Descriptor> opened = files::open_file_below(below_backup(kManifestName));
      if (!opened)
        throw files::Failure(
            fmt::format("{}: holds no {}: it is no backup of cambio, or one that did not finish",
                        dir_, kManifestName));
      files::DescriptorStream in(std::move(*opened));
      const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      manifest_ = parse_manifest(text, path);
    } catch (const files::Failure& failure) {
      throw files::Failure(failure.what() + kNothingRestored);
    }
  }

  // Every file of the backup has a place below the root that no other one takes.
  void check_places() {
    std::set<std::string> record_places;
    std::set<std::string> plain_places;
    for (const PlainFileEntry& entry : manifest_.plain_files) plain_places.insert(entry.path);
    auto refuse = [this](const std::string& what) {
      throw files::Failure(
          fmt::format("{}: {}{}", in_backup(std::string(kManifestName)), what, kNothingRestored));
    };
    for (const RecordFileEntry& entry : manifest_.record_files) {
      files::path_field(entry.host_path);
      const std::string place = record_file_place(entry.host_path);
      if (place.empty()) refuse(fmt::format("{}: names no place below the root", entry.host_path));
      for (const std::string& folder : folders_of(place)) {
        if (plain_places.count(folder) != 0)
          refuse(fmt::format("{} lies in {}, which is a plain file", entry.host_path, folder));
      }
      for (const char* suffix : {"", "-lock", "-locks"}) record_places.insert(place + suffix);
    }
    for (const PlainFileEntry& entry : manifest_.plain_files) {
      if (record_places.count(entry.path) != 0)
        refuse(fmt::format("the plain file {} is where a record file goes", entry.path));
      for (const std::string& folder : folders_of(entry.path)) {
        if (record_places.count(folder) != 0 || plain_places.count(folder) != 0)
          refuse(fmt::format("the plain file {} lies in {}, which is a file", entry.path, folder));
      }
    }
  }

  // Every copy in the backup gives what the manifest says, before the root is touched.
  void check_copies() {
    std::vector<std::string> bad;
    std::set<std::string> told;  // a folder refused is told once, not for every file in it
    auto check = [&](const std::string& name, auto&& read) {
      try {
        read();
      } catch (const files::Failure& failure) {
        if (told.insert(failure.what()).second) {
          fmt::print(stderr, "cambio: {}\n", rt::terminal_text(failure.what()));
        }
        bad.push_back(name);
      }
    };
    for (const RecordFileEntry& entry : manifest_.record_files) {
      stop_if_interrupted();
      check(entry.host_path, [&] {
        const std::string save = in_backup(entry.save_file);
        SavedRecords saved = read_save_file(*open_in_backup(entry.save_file), save);
        if (saved.tally.records() != entry.records || saved.tally.crc() != entry.crc)
          throw files::Failure(fmt::format(
              "{}: holds {} (CRC-32 {:08x}); the manifest says {} (CRC-32 {:08x}) for {}", save,
              files::counted(saved.tally.records(), "record"), saved.tally.crc(),
              files::counted(entry.records, "record"), entry.crc, entry.host_path));
        saved_specs_.push_back(std::move(saved.spec));
      });
    }
    for (const PlainFileEntry& entry : manifest_.plain_files) {
      stop_if_interrupted();
      check(entry.path, [&] {
        const FileDigest copy = digest_of_file(plain_copy(entry));
        if (copy.bytes != entry.bytes || copy.crc != entry.crc)
          throw files::Failure(
              fmt::format("{}: holds {} (CRC-32 {:08x}); the manifest says {} (CRC-32 {:08x})",
                          plain_copy(entry).shown(), files::counted(copy.bytes, "byte"), copy.crc,
                          files::counted(entry.bytes, "byte"), entry.crc));
      });
    }
    if (!bad.empty())
      throw files::Failure(fmt::format("the backup in {} does not check out: {}{}", dir_,
                                       names_of(bad), kNothingRestored));
  }

  // The files of the root but its storage settings, below it and on its server.
  void prepare_root() {
    std::error_code error;
    const fs::file_status status = fs::status(root_, error);
    if (!fs::exists(status)) {
      fs::create_directories(root_, error);
      if (error)
        throw files::Failure(fmt::format("{}: the data root cannot be made: {}{}", root_,
                                         error.message(), kNothingRestored));
    } else if (!fs::is_directory(status)) {
      throw files::Failure(
          fmt::format("{}: the data root is not a folder{}", root_, kNothingRestored));
    }
    try {
      root_folder_ = files::open_named_folder(root_);
    } catch (const files::Failure& failure) {
      throw files::Failure(failure.what() + kNothingRestored);
    }
    const int on_server = recmgr_files_on_server();
    if (on_server < 0)
      throw files::Failure(fmt::format("{}: its storage settings ({}) cannot be used{}", root_,
                                       kStorageSettingsName, kNothingRestored));
    const std::vector<std::string> record_files = files::record_files_of_root();
    const RootPlainFiles plain = plain_files_of_root(record_files);
    const std::size_t other_files = plain.files.size() + plain.passed_over.size();
    stop_if_interrupted();
    if (record_files.empty() && other_files == 0) {
      begin_changing_root();
      return;
    }
    if (!force_)
      throw files::Failure(fmt::format(
          "{}: holds data already ({} and {}); restore --force clears it first, keeping its "
          "{}{}",
          root_, files::counted(record_files.size(), "record file"),
          files::counted(other_files, "other file"), kStorageSettingsName, kNothingRestored));
    // A file some process has open is not taken from under it.
    std::vector<std::string> busy;
    for (const std::string& host_path : record_files) {
      files::RecordFile file(host_path);
      const int opened = file.open(RECMGR_MODE_EXCLUSIVE);
      if (opened == RECMGR_STATUS_FILE_LOCKED || opened == RECMGR_STATUS_INCOMPATIBLE_MODE)
        busy.push_back(host_path);
    }
    if (!busy.empty())
      throw files::Failure(fmt::format("{}: {} {} open in some process: {}; stop what uses them{}",
                                       root_, files::counted(busy.size(), "record file"),
                                       busy.size() == 1 ? "is" : "are", names_of(busy),
                                       kNothingRestored));
    begin_changing_root();
    if (on_server == 1) {
      for (const std::string& host_path : record_files) {
        const files::PathField field = files::path_field(host_path);
        const std::string name(field.data(), field.size());
        const int removed = recmgr_remove_server_file(name.c_str());
        if (removed != RECMGR_STATUS_OK && removed != RECMGR_STATUS_FILE_NOT_FOUND)
          throw files::Failure(fmt::format("{}: cannot be removed from the root's server: {}",
                                           host_path, files::describe_status(removed)));
      }
    }
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(root_, error)) {
      if (entry.path().filename() != kStorageSettingsName &&
          entry.path().filename() != kUnfinishedRestoreName)
        entries.push_back(entry.path());
    }
    if (error)
      throw files::Failure(fmt::format("{}: cannot be cleared: {}", root_, error.message()));
    for (const fs::path& entry : entries) {
      fs::remove_all(entry, error);
      if (error)
        throw files::Failure(
            fmt::format("{}: cannot be cleared: {}", entry.string(), error.message()));
    }
  }

  // The root is marked incomplete before anything in it changes; the mark goes once every file
  // is back and checked.
  void begin_changing_root() {
    mark_restore_begun(root_, dir_);
    touched_ = true;
  }

  // Each record file is loaded whole or not at all: a signal stops the restore between two.
  void restore_record_files() {
    for (std::size_t n = 0; n < manifest_.record_files.size(); ++n) {
      stop_if_interrupted();
      const RecordFileEntry& entry = manifest_.record_files[n];
      fmt::print(stderr, "restoring {} of {}: {}\n", n + 1, manifest_.record_files.size(),
                 rt::terminal_text(entry.host_path));
      files::LoadOptions options;
      options.file = entry.host_path;
      options.in_path = in_backup(entry.save_file);
      options.open_in = [this, &entry] { return open_in_backup(entry.save_file); };
      std::ostringstream said;
      files::run_load(options, said);
      ++restored_record_files_;
    }
  }

  // Each plain file whole or not at all, with the mode a root's file may have: one the backup
  // gives more is narrowed, and said.
  void restore_plain_files() {
    for (const PlainFileEntry& entry : manifest_.plain_files) {
      stop_if_interrupted();
      const std::uint32_t mode = root_file_mode(entry.mode);
      if (!copy_plain_file(plain_copy(entry), in_root(entry.path), mode))
        throw files::Failure(fmt::format("{}: is missing", plain_copy(entry).shown()));
      ++restored_plain_;
      if (mode != entry.mode) {
        fmt::print(stderr,
                   "cambio: {}: restored with mode {:04o}, not the backup's {:04o}: a root's files "
                   "are read and written by their owner alone, and read by its group at most\n",
                   entry.path, mode, entry.mode);
        ++narrowed_modes_;
      }
    }
  }

  // Every file read back from the root, the record files through the record manager.
  void verify() {
    std::vector<std::string> bad;
    for (std::size_t n = 0; n < manifest_.record_files.size(); ++n) {
      stop_if_interrupted();
      const RecordFileEntry& entry = manifest_.record_files[n];
      try {
        files::RecordFile file(entry.host_path);
        file.open_or_fail(RECMGR_MODE_READ_ONLY);
        const files::FileSpec spec = file.stat();
        RecordTally tally;
        int status = file.step_first();
        for (; status == RECMGR_STATUS_OK; status = file.step_next()) tally.add(file.record());
        if (status != RECMGR_STATUS_END_OF_FILE)
          throw files::Failure(fmt::format("{}: reading it back after {}: {}", entry.host_path,
                                           files::counted(tally.records(), "record"),
                                           files::describe_status(status)));
        if (!files::same_layout(spec, saved_specs_[n]) ||
            spec.page_size != saved_specs_[n].page_size ||
            spec.record_count != std::min(entry.records, kSaturatedCount) ||
            tally.records() != entry.records || tally.crc() != entry.crc)
          throw files::Failure(fmt::format(
              "{}: reads back as {} (CRC-32 {:08x}); the backup holds {} (CRC-32 {:08x})",
              entry.host_path, files::counted(tally.records(), "record"), tally.crc(),
              files::counted(entry.records, "record"), entry.crc));
      } catch (const files::Failure& failure) {
        fmt::print(stderr, "cambio: {}\n", rt::terminal_text(failure.what()));
        bad.push_back(entry.host_path);
      }
    }
    for (const PlainFileEntry& entry : manifest_.plain_files) {
      try {
        const FileDigest read = digest_of_file(in_root(entry.path));
        if (read.bytes != entry.bytes || read.crc != entry.crc)
          throw files::Failure(fmt::format("{}: does not read back as the backup holds it",
                                           in_root(entry.path).shown()));
      } catch (const files::Failure& failure) {
        fmt::print(stderr, "cambio: {}\n", rt::terminal_text(failure.what()));
        bad.push_back(entry.path);
      }
    }
    if (!bad.empty())
      throw files::Failure(fmt::format("{} restored do not check out: {}",
                                       files::counted(bad.size(), "file"), names_of(bad)));
  }

  std::string dir_;
  std::string root_;
  bool force_;
  BackupManifest manifest_;
  std::vector<files::FileSpec> saved_specs_;  // of each record file, in the manifest's order
  bool touched_ = false;
  std::size_t restored_record_files_ = 0;
  std::size_t restored_plain_ = 0;
  std::size_t narrowed_modes_ = 0;
  files::Descriptor backup_folder_;
  files::Descriptor root_folder_;
};

}  // namespace

int run_restore(const std::string& dir, bool force) {
  const std::string root = root_folder();
  if (dir.empty()) {
    fmt::print(stderr, "cambio: no backup folder named\n");
    return kUnusableFolder;
  }
  if (lies_within(dir, root) || lies_within(root, dir)) {
    fmt::print(stderr, "cambio: {}: the backup and the data root {} lie one inside the other{}\n",
               rt::terminal_text(dir), rt::terminal_text(root), kNothingRestored);
    return kUnusableFolder;
  }
  take_interruptions();
  return Restore(dir, force).run();
}

}  // namespace cambio::app
