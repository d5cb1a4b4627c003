// The commands of cambio-files, each on one record file named by its host path below the data
// root. A command writes its report to out and returns its exit code (failure.hpp); an error
// that stops it (usage, access, a record-manager status, a bad save file) is thrown as a
// Failure whose message names the file and the cause. No command writes to a record file but
// load, copy and copy-root: load writes all of its records or none, and a copy is seen whole,
// and checked, or not at all.
#ifndef CAMBIO_APPS_CAMBIO_FILES_COMMANDS_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_COMMANDS_HPP_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace cambio::files {

// Record length, page size, file flags, record count, and each key with its segments.
int run_stat(const std::string& file, std::ostream& out);

struct DumpOptions {
  std::string file;
  int key = 0;
  bool hex = false;
  bool fields = false;  // field by field, in the layout the file's host path gives
  bool json = false;    // with fields: a JSON array of one object a record
  std::optional<std::uint64_t> limit;
};

// The records in the order of the key, one a line, escaped (record_text.hpp) or in hex; or,
// with fields, each cut into the fields of its layout (file_layouts.hpp, field_report.hpp). A
// file whose layout is not known is a Failure that names the files whose layouts are.
int run_dump(const DumpOptions& options, std::ostream& out);

struct SaveOptions {
  std::string file;
  std::string out_path;  // a local file, written whole or not at all
  bool by_key = false;   // walk key 0 rather than insertion order
  bool force = false;    // replace a file at out_path
};

// Writes the file specification and every record to a save file (save_file.hpp).
int run_save(const SaveOptions& options, std::ostream& out);

// A record manager's transaction cannot grow its file, so a load into a file it creates
// commits every so many bytes of records and key entries.
inline constexpr std::size_t kLoadBatchBytes = std::size_t{16} << 20;

struct LoadOptions {
  std::string file;
  std::string in_path;  // a local file
  bool append = false;  // add to a file that holds records already
  std::size_t batch_bytes = kLoadBatchBytes;
  // When given, opens the save file instead (in_path names it in messages): a caller that has
  // checked where it reads from opens it its own way, each time it is read.
  std::function<std::unique_ptr<std::istream>()> open_in = nullptr;
};

// Checks the whole save file, then inserts every record: into a file that exists, in one
// transaction; into a file it creates from the saved file specification (opened exclusive, so
// no one sees it before it is whole), in transactions of about batch_bytes each. On any
// failure nothing is left behind: the records are undone, and a file it created is removed.
int run_load(const LoadOptions& options, std::ostream& out);

struct ListOptions {
  bool json = false;
};

// The record files of the data root (root_listing.hpp), one a line with Stat's record count, or
// a JSON array of {"file", "records"}. A file that cannot be opened or Stat'ed is listed with
// the cause instead ("error" in JSON), and the command then throws a Failure naming such files.
int run_list(const ListOptions& options, std::ostream& out);

struct CopyOptions {
  std::string file;
  std::string to_root;
  bool replace = false;
  std::size_t batch_bytes = kLoadBatchBytes;
};

// Copies a record file to the same host path below another data root and checks the copy
// (file_copy.hpp).
int run_copy(const CopyOptions& options, std::ostream& out);

struct CopyRootOptions {
  std::string to_root;
  bool replace = false;
  std::size_t batch_bytes = kLoadBatchBytes;
};

// Copies every record file that list shows, each as copy does; a line on progress before each.
// A file that fails does not stop the others; the command then ends with kExitError naming
// every file that was not copied.
int run_copy_root(const CopyRootOptions& options, std::ostream& out, std::ostream& progress);

// Checks every key table against the records through the record manager; kExitDisagreement,
// each disagreement on a line of its own, when one does not agree.
int run_verify(const std::string& file, std::ostream& out);

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_COMMANDS_HPP_
