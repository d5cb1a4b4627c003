/*
 * Calls RT_TOUPPER with its length and result held in the common area.
 */
#include "module/frame/host_calls.hpp"

#include "records/common_area.hpp"

namespace cambio::fx {

int RtToupper::operator()(void* common, char* field, std::int16_t length) {
  fields::Record area(common, records::common_area::kLength);
  fields::write(area, records::common_area::upcase_length, length);
  const int result = site_(field, area.data() + records::common_area::upcase_length.offset);
  // Only the low byte is stored: 0x141 leaves 0x41, while the caller gets the whole value.
  area.data()[records::common_area::upcase_result.offset] = static_cast<char>(result & 0xFF);
  return result;
}

}  // namespace cambio::fx
