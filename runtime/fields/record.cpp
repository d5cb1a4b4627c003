/*
 * Ends the process through abort, so no destructors or exit handlers run after a field request
 * that misses its record.
 */
#include "runtime/fields/record.hpp"

#include <cstdio>
#include <cstdlib>

namespace cambio::fields::detail {

void field_out_of_bounds(std::size_t offset, std::size_t width, std::size_t size) {
  std::fprintf(stderr,
               "cambio::fields: field at offset %zu, width %zu does not fit a record of size %zu\n",
               offset, width, size);
  std::abort();
}

}  // namespace cambio::fields::detail
