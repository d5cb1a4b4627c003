// dump: the records of a file in the order of one key.
#include <fmt/format.h>

#include "apps/cambio-files/commands.hpp"
#include "apps/cambio-files/counted.hpp"
#include "apps/cambio-files/failure.hpp"
#include "apps/cambio-files/record_file.hpp"
#include "apps/cambio-files/record_text.hpp"
#include "apps/cambio-files/status_words.hpp"

namespace cambio::files {

int run_dump(const DumpOptions& options, std::ostream& out) {
  RecordFile records(options.file);
  records.open_or_fail(RECMGR_MODE_READ_ONLY);
  const FileSpec spec = records.stat();
  if (options.key < 0 || static_cast<std::size_t>(options.key) >= spec.keys.size())
    throw Failure(fmt::format("{}: no key {}: the file has keys 0 to {}", options.file, options.key,
                              spec.keys.size() - 1));
  std::uint64_t shown = 0;
  int status = records.get(RECMGR_OP_GET_FIRST, options.key);
  while (status == RECMGR_STATUS_OK && (!options.limit || shown < *options.limit)) {
    ++shown;
    if (options.hex) {
      out << fmt::format("record {}, {} bytes\n", shown, records.record().size())
          << hex_dump(records.record());
    } else {
      out << escape_record(records.record()) << '\n';
    }
    status = records.get(RECMGR_OP_GET_NEXT, options.key);
  }
  if (status != RECMGR_STATUS_OK && status != RECMGR_STATUS_END_OF_FILE)
    throw Failure(fmt::format("{}: key {}, after {}: {}", options.file, options.key,
                              counted(shown, "record"), describe_status(status)));
  return kExitDone;
}

}  // namespace cambio::files
