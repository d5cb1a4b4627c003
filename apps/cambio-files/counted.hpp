// A number with its noun, in the singular for one: "1 record", "3 records", "1 key".
#ifndef CAMBIO_APPS_CAMBIO_FILES_COUNTED_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_COUNTED_HPP_

#include <cstdint>
#include <string>

namespace cambio::files {

inline std::string counted(std::uint64_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_COUNTED_HPP_
