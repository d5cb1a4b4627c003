// save: a record file's file specification and records into a save file of the operator's.
#include <fmt/format.h>

#include "apps/cambio-files/commands.hpp"
#include "apps/cambio-files/counted.hpp"
#include "apps/cambio-files/failure.hpp"
#include "apps/cambio-files/local_file.hpp"
#include "apps/cambio-files/record_file.hpp"
#include "apps/cambio-files/save_file.hpp"
#include "apps/cambio-files/status_words.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::files {

int run_save(const SaveOptions& options, std::ostream& out) {
  RecordFile records(options.file);
  records.open_or_fail(RECMGR_MODE_READ_ONLY);
  const FileSpec spec = records.stat();
  ReplacingFile save(options.out_path, options.force);
  SaveWriter writer(save.stream(), spec);
  // In insertion order, duplicates of every key are inserted again in the order they had.
  int status = options.by_key ? records.get(RECMGR_OP_GET_FIRST, 0) : records.step_first();
  while (status == RECMGR_STATUS_OK) {
    writer.add(records.record());
    status = options.by_key ? records.get(RECMGR_OP_GET_NEXT, 0) : records.step_next();
  }
  if (status != RECMGR_STATUS_END_OF_FILE)
    throw Failure(fmt::format(
        "{}: reading the record after record {} ({}): {}; nothing saved", options.file,
        writer.count(), options.by_key ? "key 0" : "insertion order", describe_status(status)));
  // A key 0 that misses records, or a file written to meanwhile, would make a copy that is not
  // whole; it is not kept.
  if (spec.record_count != 0xFFFFFFFFu && writer.count() != spec.record_count)
    throw Failure(
        fmt::format("{}: the walk ({}) gave {} but Stat counts {}: the file "
                    "changed meanwhile or a key table disagrees (see verify); nothing "
                    "saved",
                    options.file, options.by_key ? "key 0" : "insertion order",
                    counted(writer.count(), "record"), spec.record_count));
  writer.finish();
  save.commit();
  out << fmt::format("{}: {} saved to {}\n", rt::terminal_text(options.file),
                     counted(writer.count(), "record"), rt::terminal_text(options.out_path));
  return kExitDone;
}

}  // namespace cambio::files
