// A record file's host path as the operator gives it ("C:\DATA\ZUVOA02.DAT"). The record
// manager reads it from a 44-character space-padded field, so a longer path cannot name a file
// and is refused here. Everything else is the record manager's to accept or refuse;
// path_refusal says why the run-time refuses a path, to add to the record manager's status.
#ifndef CAMBIO_APPS_CAMBIO_FILES_HOST_FILE_NAME_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_HOST_FILE_NAME_HPP_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace cambio::files {

inline constexpr std::size_t kPathFieldLength = 44;

using PathField = std::array<char, kPathFieldLength>;

// The space-padded field; throws Failure naming the path when it does not fit one.
PathField path_field(std::string_view host_path);

// Why the run-time refuses host_path (a ".." component, no drive...), or empty when it maps it.
std::string path_refusal(std::string_view host_path);

// "C:\X.DAT: file not found (status 12)", with the run-time's reason when it refuses the path.
std::string file_failure(std::string_view host_path, int status);

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_HOST_FILE_NAME_HPP_
