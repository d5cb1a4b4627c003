// copy-root: every record file of the data root to another root, each copied and checked.
#include <fmt/format.h>

#include <exception>
#include <string>
#include <vector>

#include "apps/cambio-files/commands.hpp"
#include "apps/cambio-files/counted.hpp"
#include "apps/cambio-files/failure.hpp"
#include "apps/cambio-files/file_copy.hpp"
#include "apps/cambio-files/root_listing.hpp"
#include "runtime/host_path.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::files {

// The destination is checked before the root is listed, so a root that is refused ends the command
// with nothing copied and no progress written. Each file then goes through copy_record_file on its
// own, and the host paths of those that throw are collected; that list alone decides between
// kExitDone and the closing Failure.
int run_copy_root(const CopyRootOptions& options, std::ostream& out, std::ostream& progress) {
  check_destination_root(options.to_root);
  const std::vector<std::string> files = record_files_of_root();
  std::vector<std::string> failed;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Flushed so that the line is seen before the copy starts, however long that takes.
    progress << fmt::format("copying {} of {}: {}\n", i + 1, files.size(),
                            rt::terminal_text(files[i]))
             << std::flush;
    try {
      const std::uint64_t copied =
          copy_record_file({files[i], options.to_root, options.replace, options.batch_bytes});
      out << fmt::format("{}: {} copied to {}, verified\n", rt::terminal_text(files[i]),
                         counted(copied, "record"), rt::terminal_text(options.to_root));
    } catch (const std::exception& failure) {
      // What is caught need not be a Failure, whose message is already fit for a terminal, so it
      // is made so here.
      progress << "cambio-files: " << rt::terminal_text(failure.what()) << '\n' << std::flush;
      failed.push_back(files[i]);
    }
  }
  // A root without record files ends here too, with "0 record files copied".
  if (failed.empty()) {
    out << fmt::format("{} copied from {} to {}, each verified\n",
                       counted(files.size(), "record file"), rt::terminal_text(rt::data_root()),
                       rt::terminal_text(options.to_root));
    return kExitDone;
  }
  std::string names;
  // The paths are joined as they are, because Failure's constructor passes the whole message
  // through terminal_text.
  for (const std::string& file : failed) names += (names.empty() ? "" : ", ") + file;
  throw Failure(fmt::format("{} of {} not copied: {}", failed.size(),
                            counted(files.size(), "record file"), names));
}

}  // namespace cambio::files
