// copy: one record file to the same host path below another data root, checked.
#include <fmt/format.h>

#include "apps/cambio-files/commands.hpp"
#include "apps/cambio-files/counted.hpp"
#include "apps/cambio-files/failure.hpp"
#include "apps/cambio-files/file_copy.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::files {

int run_copy(const CopyOptions& options, std::ostream& out) {
  const std::uint64_t copied =
      copy_record_file({options.file, options.to_root, options.replace, options.batch_bytes});
  out << fmt::format("{}: {} copied to {}, verified\n", rt::terminal_text(options.file),
                     counted(copied, "record"), rt::terminal_text(options.to_root));
  return kExitDone;
}

}  // namespace cambio::files
