// load: a save file's records into a record file, all of them or none.
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "apps/cambio-files/commands.hpp"
#include "apps/cambio-files/counted.hpp"
#include "apps/cambio-files/failure.hpp"
#include "apps/cambio-files/host_file_name.hpp"
#include "apps/cambio-files/local_file.hpp"
#include "apps/cambio-files/record_file.hpp"
#include "apps/cambio-files/save_file.hpp"
#include "apps/cambio-files/status_words.hpp"
#include "runtime/host_path.hpp"

namespace cambio::files {
namespace {

namespace fs = std::filesystem;

// The bytes a table entry costs beyond its key and value, roughly: the record id, LMDB's node
// header, and pages that are not full.
constexpr std::size_t kEntryOverhead = 32;

// Reads the whole save file, so that a damaged or truncated one is refused before anything is
// created or written; answers its file specification and its number of records.
std::pair<FileSpec, std::uint64_t> check_save_file(const std::string& in_path) {
  std::ifstream in = open_for_reading(in_path);
  SaveReader reader(in, in_path);
  std::string record;
  while (reader.next(record)) {
  }
  return {reader.spec(), reader.count()};
}

// A record file this load creates, removed again unless the load completes: its three files
// (docs/recmgr.md) and the folders Create made for it, when they are empty.
class CreatedFile {
 public:
  explicit CreatedFile(const std::string& host_path) {
    const rt::MappedPath mapped = rt::map_host_path(host_path);
    if (!mapped.ok()) return;
    path_ = mapped.path;
    std::error_code error;
    for (fs::path folder = path_.parent_path(); !folder.empty() && !fs::exists(folder, error);
         folder = folder.parent_path()) {
      first_new_folder_ = folder;
      if (folder == folder.parent_path()) break;
    }
  }
  CreatedFile(const CreatedFile&) = delete;
  CreatedFile& operator=(const CreatedFile&) = delete;

  void remove() const {
    if (path_.empty()) return;
    std::error_code error;
    for (const char* suffix : {"", "-lock", "-locks"}) fs::remove(path_.string() + suffix, error);
    if (first_new_folder_.empty()) return;
    for (fs::path folder = path_.parent_path(); !folder.empty(); folder = folder.parent_path()) {
      if (!fs::remove(folder, error)) return;  // not empty, or not there
      if (folder == first_new_folder_) return;
    }
  }

 private:
  fs::path path_;
  fs::path first_new_folder_;
};

// Undoes a load that does not complete: its transaction, and the file when it made it.
class LoadUndo {
 public:
  explicit LoadUndo(RecordFile& records) : records_(records) {}
  LoadUndo(const LoadUndo&) = delete;
  LoadUndo& operator=(const LoadUndo&) = delete;
  ~LoadUndo() {
    if (done_) return;
    if (in_transaction_) abort_transaction();
    records_.close();
    if (created_ && made_) made_->remove();
  }

  // Before Create: notes the folders that are missing yet.
  void creating(const std::string& host_path) { made_.emplace(host_path); }
  // After Create answered 0: the file is this load's to remove.
  void created() { created_ = true; }
  void in_transaction(bool active) { in_transaction_ = active; }
  void done() { done_ = true; }

 private:
  RecordFile& records_;
  std::optional<CreatedFile> made_;
  bool created_ = false;
  bool in_transaction_ = false;
  bool done_ = false;
};

// The host path a new file is built under before it is put in place: beside it, in the same
// folder, so the rename stays on one file system. Empty when the folder's path leaves no room.
std::string building_path(const std::string& host_path) {
  const auto cut = host_path.find_last_of("\\/:");
  const std::string folder =
      cut == std::string::npos ? std::string() : host_path.substr(0, cut + 1);
  const std::string path = folder + fmt::format("~LOAD{:06}", ::getpid() % 1000000);
  return path.size() <= 44 ? path : std::string();
}

// Puts the built file where no file is: never over a file that appeared meanwhile.
void put_in_place(const std::string& built_host, const std::string& target_host) {
  const rt::MappedPath built = rt::map_host_path(built_host);
  const rt::MappedPath target = rt::map_host_path(target_host);
  if (::link(built.path.c_str(), target.path.c_str()) != 0) {
    const int error = errno;
    throw Failure(fmt::format(
        "{}: {}; nothing loaded", target_host,
        error == EEXIST ? "a file appeared there while the load ran" : std::strerror(error)));
  }
  for (const char* suffix : {"", "-lock", "-locks"}) ::unlink((built.path + suffix).c_str());
}

}  // namespace

int run_load(const LoadOptions& options, std::ostream& out) {
  const auto [saved, saved_count] = check_save_file(options.in_path);
  const std::string nothing_loaded = "; nothing loaded";

  // A file that is not there yet is made under another name beside its place, loaded in
  // batches and put in place only whole: a load cut short leaves no part of it where the file
  // belongs.
  // On a root whose files are on a server nothing is renamed: the file is made and loaded in
  // one transaction there, and appears with all its records when it commits.
  const bool on_server = recmgr_files_on_server() == 1;
  std::string loading_into = options.file;
  bool created = false;
  {
    RecordFile probe(options.file);
    const int status = probe.open(RECMGR_MODE_READ_ONLY);
    if (status == RECMGR_STATUS_FILE_NOT_FOUND && path_refusal(options.file).empty() && on_server) {
      created = true;
    } else if (status == RECMGR_STATUS_FILE_NOT_FOUND && path_refusal(options.file).empty()) {
      loading_into = building_path(options.file);
      if (loading_into.empty())
        throw Failure(
            fmt::format("{}: its folder's path leaves no room for a file to be built "
                        "beside it{}",
                        options.file, nothing_loaded));
      created = true;
    }
  }
  RecordFile records(loading_into);
  LoadUndo undo(records);
  int status = RECMGR_STATUS_OK;
  auto transaction = [&](int (*operation)(), const char* doing) {
    const int answer = operation();
    if (answer != RECMGR_STATUS_OK)
      throw Failure(fmt::format("{}: {} the transaction: {}{}", options.file, doing,
                                describe_status(answer), nothing_loaded));
    undo.in_transaction(operation == begin_transaction);
  };
  if (created && on_server) {
    transaction(begin_transaction, "beginning");
    status = create_record_file(loading_into, saved.image, false);
    if (status != RECMGR_STATUS_OK)
      throw Failure(fmt::format("{}: creating it: {}{}", options.file, describe_status(status),
                                nothing_loaded));
    status = records.open(RECMGR_MODE_EXCLUSIVE);
  } else if (created) {
    undo.creating(loading_into);
    // A file left by a load that was cut short under this name is made anew.
    status = create_record_file(loading_into, saved.image, true);
    if (status != RECMGR_STATUS_OK)
      throw Failure(fmt::format("{}: creating it: {}{}", options.file, describe_status(status),
                                nothing_loaded));
    undo.created();
    status = records.open(RECMGR_MODE_EXCLUSIVE);
  } else {
    status = records.open(RECMGR_MODE_NORMAL);
  }
  if (status != RECMGR_STATUS_OK) throw Failure(records.failure(status) + nothing_loaded);

  const FileSpec current = records.stat();
  if (!same_layout(current, saved))
    throw Failure(fmt::format("{}: its file specification differs from the one saved in {}{}",
                              options.file, options.in_path, nothing_loaded));
  if (!created && current.record_count != 0 && !options.append)
    throw Failure(fmt::format("{}: holds {} already (--append adds to them){}", options.file,
                              counted(current.record_count, "record"), nothing_loaded));

  // What a record costs the file: its bytes and an entry in every key table.
  std::size_t entry_bytes = 0;
  for (const Key& key : saved.keys) entry_bytes += key.length + kEntryOverhead;

  if (!(created && on_server)) transaction(begin_transaction, "beginning");
  std::ifstream in = open_for_reading(options.in_path);
  SaveReader reader(in, options.in_path);
  std::string record;
  std::size_t batch = 0;
  while (reader.next(record)) {
    if ((status = records.insert(record)) != RECMGR_STATUS_OK)
      throw Failure(fmt::format("{}: record {} of {}: {}{}", options.file, reader.count(),
                                options.in_path, describe_status(status), nothing_loaded));
    batch += record.size() + kEntryOverhead + entry_bytes;
    if (created && !on_server && batch >= options.batch_bytes) {
      transaction(end_transaction, "committing");
      transaction(begin_transaction, "beginning");
      batch = 0;
    }
  }
  if (reader.count() != saved_count)
    throw Failure(
        fmt::format("{}: changed while it was loaded{}", options.in_path, nothing_loaded));
  transaction(end_transaction, "committing");
  if (created && !on_server) {
    records.close();
    put_in_place(loading_into, options.file);
  }
  undo.done();
  out << fmt::format("{}: {} loaded from {}{}\n", options.file, counted(reader.count(), "record"),
                     options.in_path, created ? " into the file it created" : "");
  return kExitDone;
}

}  // namespace cambio::files
