#include "module/frame/host_calls.hpp"

#include "module/frame/common_area.hpp"

namespace cambio::fx {

int RtToupper::operator()(void* common, char* field, std::int16_t length) {
  fields::Record area(common, common_area::kLength);
  fields::write(area, common_area::upcase_length, length);
  const int result = site_(field, area.data() + common_area::upcase_length.offset);
  area.data()[common_area::upcase_result.offset] = static_cast<char>(result & 0xFF);
  return result;
}

}  // namespace cambio::fx
