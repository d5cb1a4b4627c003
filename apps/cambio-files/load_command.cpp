// load: a save file's records into a record file, all of them or none.
#include <fmt/format.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string_view>

#include "apps/cambio-files/commands.hpp"
#include "apps/cambio-files/counted.hpp"
#include "apps/cambio-files/failure.hpp"
#include "apps/cambio-files/file_build.hpp"
#include "apps/cambio-files/host_file_name.hpp"
#include "apps/cambio-files/local_file.hpp"
#include "apps/cambio-files/record_file.hpp"
#include "apps/cambio-files/save_file.hpp"
#include "apps/cambio-files/status_words.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::files {
namespace {

const std::string kNothingLoaded = "; nothing loaded";

std::unique_ptr<std::istream> open_save_file(const LoadOptions& options) {
  if (options.open_in) return options.open_in();
  return std::make_unique<std::ifstream>(open_for_reading(options.in_path));
}

// Reads the whole save file, so that a damaged or truncated one is refused before anything is
// created or written; answers its file specification and its number of records.
std::pair<FileSpec, std::uint64_t> check_save_file(const LoadOptions& options) {
  const std::unique_ptr<std::istream> in = open_save_file(options);
  SaveReader reader(*in, options.in_path);
  std::string record;
  while (reader.next(record)) {
  }
  return {reader.spec(), reader.count()};
}

// Inserts every record of the save file through insert (a record manager's status); answers
// their number.
std::uint64_t insert_saved(const LoadOptions& options, std::uint64_t saved_count,
                           const std::function<int(std::string_view)>& insert) {
  const std::unique_ptr<std::istream> in = open_save_file(options);
  SaveReader reader(*in, options.in_path);
  std::string record;
  while (reader.next(record)) {
    if (const int status = insert(record); status != RECMGR_STATUS_OK)
      throw Failure(fmt::format("{}: record {} of {}: {}{}", options.file, reader.count(),
                                options.in_path, describe_status(status), kNothingLoaded));
  }
  if (reader.count() != saved_count)
    throw Failure(
        fmt::format("{}: changed while it was loaded{}", options.in_path, kNothingLoaded));
  return reader.count();
}

// A file that is not there yet is built whole before anyone sees it (file_build.hpp): a load
// cut short leaves no part of it where the file belongs.
std::uint64_t load_into_new_file(const LoadOptions& options, const FileSpec& saved,
                                 std::uint64_t saved_count) {
  FileBuild build({options.file, false, "~LOAD", kNothingLoaded, options.batch_bytes}, saved);
  if (!same_layout(build.records().stat(), saved))
    throw Failure(fmt::format("{}: its file specification differs from the one saved in {}{}",
                              options.file, options.in_path, kNothingLoaded));
  const std::uint64_t loaded = insert_saved(
      options, saved_count, [&build](std::string_view record) { return build.insert(record); });
  build.put_in_place();
  return loaded;
}

// Aborts the transaction of a load that does not complete.
class TransactionUndo {
 public:
  TransactionUndo() = default;
  TransactionUndo(const TransactionUndo&) = delete;
  TransactionUndo& operator=(const TransactionUndo&) = delete;
  ~TransactionUndo() {
    if (active_) abort_transaction();
  }
  void set_active(bool active) { active_ = active; }

 private:
  bool active_ = false;
};

// A file that is there takes the records in one transaction: all of them or none.
std::uint64_t load_into_existing_file(const LoadOptions& options, const FileSpec& saved,
                                      std::uint64_t saved_count) {
  RecordFile records(options.file);
  int status = records.open(RECMGR_MODE_NORMAL);
  if (status != RECMGR_STATUS_OK) throw Failure(records.failure(status) + kNothingLoaded);
  const FileSpec current = records.stat();
  if (!same_layout(current, saved))
    throw Failure(fmt::format("{}: its file specification differs from the one saved in {}{}",
                              options.file, options.in_path, kNothingLoaded));
  if (current.record_count != 0 && !options.append)
    throw Failure(fmt::format("{}: holds {} already (--append adds to them){}", options.file,
                              counted(current.record_count, "record"), kNothingLoaded));
  TransactionUndo undo;
  auto transaction = [&](int (*operation)(), const char* doing) {
    const int answer = operation();
    undo.set_active(answer == RECMGR_STATUS_OK && operation == begin_transaction);
    if (answer != RECMGR_STATUS_OK)
      throw Failure(fmt::format("{}: {} the transaction: {}{}", options.file, doing,
                                describe_status(answer), kNothingLoaded));
  };
  transaction(begin_transaction, "beginning");
  const std::uint64_t loaded = insert_saved(
      options, saved_count, [&records](std::string_view record) { return records.insert(record); });
  transaction(end_transaction, "committing");
  return loaded;
}

}  // namespace

int run_load(const LoadOptions& options, std::ostream& out) {
  const auto [saved, saved_count] = check_save_file(options);
  bool missing = false;
  {
    RecordFile probe(options.file);
    missing = probe.open(RECMGR_MODE_READ_ONLY) == RECMGR_STATUS_FILE_NOT_FOUND &&
              path_refusal(options.file).empty();
  }
  const std::uint64_t loaded = missing ? load_into_new_file(options, saved, saved_count)
                                       : load_into_existing_file(options, saved, saved_count);
  out << fmt::format("{}: {} loaded from {}{}\n", rt::terminal_text(options.file),
                     counted(loaded, "record"), rt::terminal_text(options.in_path),
                     missing ? " into the file it created" : "");
  return kExitDone;
}

}  // namespace cambio::files
