// cambio backup DIR: every record file of the data root from one committed state of it, the
// plain files as files, each read back and checked, and the manifest last.
#include "apps/cambio/backup/backup_command.hpp"

#include <fmt/format.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "apps/cambio-files/cambio_files.hpp"
#include "apps/cambio/backup/backup_manifest.hpp"
#include "apps/cambio/backup/folder_nesting.hpp"
#include "apps/cambio/backup/plain_file_copy.hpp"
#include "apps/cambio/backup/root_plain_files.hpp"
#include "apps/cambio/backup/root_state_hold.hpp"
#include "apps/cambio/backup/snapshot_save.hpp"
#include "apps/cambio/interruption.hpp"
#include "runtime/root_files.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::app {
namespace {

namespace fs = std::filesystem;

// These three are the answers of a run that was not interrupted; an interrupted one answers
// interrupted_exit_code() from abandon.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUnusableFolder = 2;

// Why the backup cannot go into dir, or empty.
std::string refuse_folder(const std::string& dir, const std::string& root) {
  if (dir.empty()) return "no backup folder named";
  std::error_code error;
  // The link itself is looked at, not its target, so a symbolic link is refused even when it
  // points to a folder.
  const fs::file_status status = fs::symlink_status(dir, error);
  if (fs::exists(status) && !fs::is_directory(status))
    return fmt::format("{}: is not a folder", dir);
  if (lies_within(dir, root))
    return fmt::format("{}: lies inside the data root {}; a backup goes outside it", dir, root);
  if (fs::is_directory(status) && !fs::is_empty(dir, error))
    return fmt::format("{}: is not empty; a backup goes into a new or empty folder", dir);
  // A missing folder is accepted, since make_folder creates it. Any other error means the checks
  // above could not be relied on, so the folder is refused.
  if (error && error != std::errc::no_such_file_or_directory)
    return fmt::format("{}: cannot be looked at: {}", dir, error.message());
  return {};
}

// One run of the command. Make it only for a folder that refuse_folder has accepted: abandon
// deletes whatever the folder holds, which is the backup's own work only because the folder was
// missing or empty at the start.
class Backup {
 public:
  Backup(std::string dir, bool progress)
      : dir_(std::move(dir)), root_(root_folder()), progress_(progress) {}

  // Ends in one of two ways: the manifest is written and kDone answered, or abandon clears the
  // folder and gives the exit code. A file that fails is noted in failed_ and the copying goes on;
  // an exception that gets this far ends the run at once.
  int run() {
    try {
      make_folder();
      // Every record file from one state of the root, so that the copy balances: each
      // operation with its ledger lines, movement legs and cash balance.
      RootStateHold state;
      const std::vector<std::string> record_files = files::record_files_of_root();
      back_up_record_files(record_files);
      // The hold covers the record files alone; the plain files are copied after it ends, each as
      // it is at that moment.
      state.end();
      back_up_plain_files(record_files);
      // Reading back is pointless once a copy has failed, as the backup is dropped anyway. verify
      // can add failures of its own, so failed_ is tested again before the manifest is written.
      if (failed_.empty()) verify();
      if (!failed_.empty()) return abandon();
      write_manifest();
    } catch (const std::exception& failure) {
      // A files::Failure names the file and the cause; anything else is what stopped the run.
      fmt::print(stderr, "cambio: {}\n", rt::terminal_text(failure.what()));
      return abandon();
    }
    fmt::print("backed up {} from {} to {}, each verified\n", backup_contents(manifest_),
               rt::terminal_text(root_), rt::terminal_text(dir_));
    return kDone;
  }

 private:
  std::string in_backup(std::string_view relative) const { return app::in_backup(dir_, relative); }

  // The folders a backup makes are its owner's only (0700), whatever the umask: a backup holds
  // every customer of the root.
  void make_folder() {
    std::error_code error;
    // Must be asked before the folder is made, or it would always be found. abandon uses the
    // answer to choose between removing the folder and only emptying it.
    made_folder_ = !fs::exists(fs::symlink_status(dir_, error));
    int made = rt::make_folders(dir_);
    // made keeps the first error: once it is not 0, the remaining folders are skipped and that
    // error is the one reported.
    for (std::string_view folder : {kSaveFolder, kPlainFolder}) {
      if (made == 0) made = rt::make_folders(in_backup(std::string(folder)));
    }
    if (made != 0) {
      throw files::Failure(
          fmt::format("{}: cannot be made: {}", dir_, rt::output_error_text(made)));
    }
  }

  // The reason is printed at once, while the name is kept for abandon's closing line. Since the
  // run goes on, it can name several bad files and not just the first.
  void failed(const std::string& what, const std::string& why) {
    fmt::print(stderr, "cambio: {}\n", rt::terminal_text(why));
    failed_.push_back(what);
  }

  void back_up_record_files(const std::vector<std::string>& record_files) {
    for (std::size_t n = 0; n < record_files.size(); ++n) {
      // Stands outside the try, so that anything it throws ends the run and is not booked as the
      // failure of this one file.
      stop_if_interrupted();
      const std::string& host_path = record_files[n];
      if (progress_)
        fmt::print(stderr, "backing up {} of {}: {}\n", n + 1, record_files.size(),
                   rt::terminal_text(host_path));
      // Save files are numbered from 1 by place in the list. A file that fails leaves a gap in the
      // numbers, but then no manifest is written either.
      RecordFileEntry entry{host_path, save_file_name(n + 1)};
      try {
        const SavedRecords saved = save_snapshot(host_path, in_backup(entry.save_file));
        entry.records = saved.tally.records();
        entry.crc = saved.tally.crc();
        // The image and the entry are added together, and only after the save has succeeded, so
        // both lists keep the same length and order. verify relies on this when it uses one index
        // for both.
        spec_images_.push_back(saved.spec.image);
        manifest_.record_files.push_back(std::move(entry));
      } catch (const files::Failure& failure) {
        failed(host_path, failure.what());
      }
    }
  }

  void back_up_plain_files(const std::vector<std::string>& record_files) {
    const RootPlainFiles found = plain_files_of_root(record_files);
    // Links and special files are only reported; they do not make the backup fail.
    for (const std::string& passed : found.passed_over) {
      fmt::print(stderr,
                 "cambio: {}/{}: a link or a special file, not a plain file: not backed up\n",
                 rt::terminal_text(root_), rt::terminal_text(passed));
    }
    if (progress_)
      fmt::print(stderr, "backing up {} of the root\n",
                 files::counted(found.files.size(), "plain file"));
    for (const std::string& path : found.files) {
      stop_if_interrupted();
      try {
        const std::optional<FileDigest> copied =
            copy_plain_file((fs::path(root_) / path).string(),
                            in_backup(std::string(kPlainFolder) + "/" + path), std::nullopt);
        // A file removed since the root was walked (a spool file printed, a log rotated) was
        // not there to back up.
        if (!copied) continue;
        manifest_.plain_files.push_back({path, copied->bytes, copied->crc, copied->mode});
      } catch (const files::Failure& failure) {
        failed(path, failure.what());
      }
    }
  }

  // Every copy read back from the backup folder: it must give what was copied.
  void verify() {
    // Three things must match: the file's specification image, the number of records and their
    // CRC. The mismatch is thrown inside the try on purpose, so it is booked like a read error and
    // the next file is still checked.
    for (std::size_t n = 0; n < manifest_.record_files.size(); ++n) {
      stop_if_interrupted();
      const RecordFileEntry& entry = manifest_.record_files[n];
      try {
        const SavedRecords read = read_save_file(in_backup(entry.save_file));
        if (read.spec.image != spec_images_[n] || read.tally.records() != entry.records ||
            read.tally.crc() != entry.crc)
          throw files::Failure(fmt::format("{}: its save file {} does not give back what was saved",
                                           entry.host_path, in_backup(entry.save_file)));
      } catch (const files::Failure& failure) {
        failed(entry.host_path, failure.what());
      }
    }
    // Size and CRC are compared here; the mode stands in the manifest but is not checked on the
    // copy.
    for (const PlainFileEntry& entry : manifest_.plain_files) {
      stop_if_interrupted();
      const std::string copy = plain_copy(dir_, entry);
      try {
        const FileDigest read = digest_of_file(copy);
        if (read.bytes != entry.bytes || read.crc != entry.crc)
          throw files::Failure(
              fmt::format("{}: its copy {} does not give back what was copied", entry.path, copy));
      } catch (const files::Failure& failure) {
        failed(entry.path, failure.what());
      }
    }
  }

  void write_manifest() {
    // Comes before the manifest is written, so that the copies are dealt with before anything
    // names them as complete. The second call covers the manifest itself.
    sync_folders(dir_);
    const std::string path = in_backup(std::string(kManifestName));
    const std::string text = manifest_text(manifest_);
    {
      // The inner block ends the writer's life before the file is opened again for reading.
      files::ReplacingFile manifest(path, false);
      manifest.stream() << text;
      manifest.commit();
    }
    std::ifstream in = files::open_for_reading(path);
    const std::string read{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The text is parsed again and compared entry by entry with what was meant, so an error in
    // writing or in encoding a path stops the backup here and not at a restore.
    if (parse_manifest(read, path) != manifest_)
      throw files::Failure(fmt::format("{}: does not read back as it was written", path));
    sync_folders(dir_);
  }

  // Nothing of a backup that failed or was stopped is kept: the folder was empty, or not there,
  // before.
  int abandon() {
    std::error_code error;
    if (made_folder_) {
      fs::remove_all(dir_, error);
    } else {
      // The entries are listed first and removed afterwards, because deleting while a
      // directory_iterator runs leaves open what it will still return. The folder itself stays, as
      // it was there before the run.
      std::vector<fs::path> made;
      for (const auto& entry : fs::directory_iterator(dir_, error)) made.push_back(entry.path());
      for (const fs::path& path : made) fs::remove_all(path, error);
    }
    // Asked before failed_, so an interruption decides the exit code even when files had failed by
    // then.
    if (interrupted()) {
      fmt::print(stderr, "cambio: the backup was stopped and nothing of it is kept in {}\n",
                 rt::terminal_text(dir_));
      return interrupted_exit_code();
    }
    if (!failed_.empty()) {
      std::string names;
      for (const std::string& name : failed_) names += (names.empty() ? "" : ", ") + name;
      fmt::print(stderr, "cambio: {} not backed up: {}; ", files::counted(failed_.size(), "file"),
                 rt::terminal_text(names));
    } else {
      // No single file is to blame here; run has already printed the exception's own message.
      fmt::print(stderr, "cambio: ");
    }
    fmt::print(stderr, "the backup failed and nothing of it is kept in {}\n",
               rt::terminal_text(dir_));
    return kFailed;
  }

  std::string dir_;
  std::string root_;
  bool progress_;
  bool made_folder_ = false;
  BackupManifest manifest_;
  std::vector<std::string> spec_images_;  // of each record file saved, in the manifest's order
  // Host paths of record files and relative paths of plain files, in the order they failed.
  std::vector<std::string> failed_;
};

}  // namespace

int run_backup(const std::string& dir, bool progress) {
  // A refusal returns before a Backup exists, so abandon never touches a folder that holds
  // someone's files.
  if (const std::string refused = refuse_folder(dir, root_folder()); !refused.empty()) {
    fmt::print(stderr, "cambio: {}\n", rt::terminal_text(refused));
    return kUnusableFolder;
  }
  take_interruptions();
  return Backup(dir, progress).run();
}

}  // namespace cambio::app
