/*
 * Puts a host path into the fixed field, and words the failures that concern one. file_failure
 * joins the record manager's status with the reason path_refusal gets from the run-time's own
 * mapping of the path.
 */
#include "apps/cambio-files/host_file_name.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "apps/cambio-files/failure.hpp"
#include "apps/cambio-files/status_words.hpp"
#include "runtime/host_path.hpp"

namespace cambio::files {

PathField path_field(std::string_view host_path) {
  if (host_path.empty()) throw Failure("no file named: give a host path such as C:\\DATA\\F.DAT");
  if (host_path.size() > kPathFieldLength)
    throw Failure(
        fmt::format("{}: the host path is {} characters long; a record file's path "
                    "holds at most {}",
                    host_path, host_path.size(), kPathFieldLength));
  // The spaces go in first, so the copy leaves the rest padded: 13 characters are followed by 31
  // spaces, and 44 by none.
  PathField field;
  field.fill(' ');
  std::copy(host_path.begin(), host_path.end(), field.begin());
  return field;
}

std::string path_refusal(std::string_view host_path) {
  const rt::MappedPath mapped = rt::map_host_path(host_path);
  return mapped.ok() ? std::string() : std::string(rt::describe(mapped.error));
}

std::string file_failure(std::string_view host_path, int status) {
  std::string message = fmt::format("{}: {}", host_path, describe_status(status));
  const std::string refusal = path_refusal(host_path);
  if (!refusal.empty()) message += fmt::format(": {}", refusal);
  return message;
}

}  // namespace cambio::files
