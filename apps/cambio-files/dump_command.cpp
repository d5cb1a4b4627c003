// dump: the records of a file in the order of one key, as they are or field by field.
#include <fmt/format.h>

#include "apps/cambio-files/commands.hpp"
#include "apps/cambio-files/counted.hpp"
#include "apps/cambio-files/failure.hpp"
#include "apps/cambio-files/field_report.hpp"
#include "apps/cambio-files/file_layouts.hpp"
#include "apps/cambio-files/record_fields.hpp"
#include "apps/cambio-files/record_file.hpp"
#include "apps/cambio-files/record_text.hpp"
#include "apps/cambio-files/status_words.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::files {
namespace {

// Refused rather than guessed: a layout read over the wrong records shows nonsense as fields.
Failure no_known_layout(const std::string& file) {
  std::string known;
  const auto& files = known_files();
  // The first name gets no separator, even when it is also the last; three names read "A, B and
  // C".
  for (std::size_t i = 0; i < files.size(); ++i)
    known += (i == 0 ? "" : i + 1 == files.size() ? " and " : ", ") + files[i].host_path;
  return Failure(
      fmt::format("{}: no record layout is known for this file; --fields knows the layouts of {}; "
                  "dump without --fields shows its records as they are",
                  file, known));
}

}  // namespace

// Key and layout are settled before the first byte is written, so a refused request leaves out
// empty. The walk then holds one record at a time, and a failure during it comes after the records
// already shown.
int run_dump(const DumpOptions& options, std::ostream& out) {
  RecordFile records(options.file);
  records.open_or_fail(RECMGR_MODE_READ_ONLY);
  const FileSpec spec = records.stat();
  if (options.key < 0 || static_cast<std::size_t>(options.key) >= spec.keys.size())
    throw Failure(fmt::format("{}: no key {}: the file has keys 0 to {}", options.file, options.key,
                              spec.keys.size() - 1));
  // Stays null without fields, and the loop chooses its format by it: json alone changes nothing,
  // and hex is ignored once there is a layout.
  const RecordLayout* layout = nullptr;
  if (options.fields) {
    layout = layout_of_file(options.file);
    if (layout == nullptr) throw no_known_layout(options.file);
    if (options.json) {
      out << "[";
    } else {
      out << fmt::format("{}: {}, {} a record ({})\n", rt::terminal_text(options.file),
                         layout->name, counted(layout->length, "byte"), layout->source);
    }
  }
  std::uint64_t shown = 0;
  // The first record is read before the limit is looked at, so a limit of 0 still reports a key
  // that cannot be read.
  int status = records.get(RECMGR_OP_GET_FIRST, options.key);
  // With a limit of 2 on five records, the third is read but not shown, and the walk ends with
  // status still OK. An error on that extra read is thrown below all the same.
  while (status == RECMGR_STATUS_OK && (!options.limit || shown < *options.limit)) {
    ++shown;
    if (layout != nullptr && options.json) {
      // The separator goes before each object, so no comma is left after the last one, wherever
      // the walk stops.
      out << (shown == 1 ? "\n  " : ",\n  ")
          << record_json(shown_record(*layout, records.record()));
    } else if (layout != nullptr) {
      out << record_text(shown, *layout, shown_record(*layout, records.record()));
    } else if (options.hex) {
      out << fmt::format("record {}, {} bytes\n", shown, records.record().size())
          << hex_dump(records.record());
    } else {
      out << escape_record(records.record()) << '\n';
    }
    status = records.get(RECMGR_OP_GET_NEXT, options.key);
  }
  // A walk cut short leaves the JSON array open, so that it cannot be read as the whole file.
  if (status != RECMGR_STATUS_OK && status != RECMGR_STATUS_END_OF_FILE)
    throw Failure(fmt::format("{}: key {}, after {}: {}", options.file, options.key,
                              counted(shown, "record"), describe_status(status)));
  // No records give "[]" on one line; otherwise the bracket closes on a line of its own.
  if (layout != nullptr && options.json) out << (shown == 0 ? "]\n" : "\n]\n");
  return kExitDone;
}

}  // namespace cambio::files
