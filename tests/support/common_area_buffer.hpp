// A common area for tests: full size, spaces throughout, with the fields a test sets by name.
#ifndef CAMBIO_TESTS_SUPPORT_COMMON_AREA_BUFFER_HPP_
#define CAMBIO_TESTS_SUPPORT_COMMON_AREA_BUFFER_HPP_

#include <vector>

#include "records/common_area.hpp"

namespace cambio::testing {

class CommonAreaBuffer {
 public:
  CommonAreaBuffer() : bytes_(cambio::records::common_area::kLength, ' ') {}

  char* data() { return bytes_.data(); }
  fields::Record record() { return {bytes_.data(), bytes_.size()}; }

 private:
  std::vector<char> bytes_;
};

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_SUPPORT_COMMON_AREA_BUFFER_HPP_
