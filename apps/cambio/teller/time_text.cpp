/*
 * Turns clock times into text for people; the overload for numbers pads to eight digits and hands
 * over to the one for text.
 */
#include "apps/cambio/teller/time_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace cambio::app {

std::string time_text(std::string_view hhmmsscc, bool hundredths) {
  if (hhmmsscc.size() != 8 || !std::all_of(hhmmsscc.begin(), hhmmsscc.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
      })) {
    return std::string(hhmmsscc);
  }
  std::string text =
      fmt::format("{}:{}:{}", hhmmsscc.substr(0, 2), hhmmsscc.substr(2, 2), hhmmsscc.substr(4, 2));
  return hundredths ? text + "." + std::string(hhmmsscc.substr(6, 2)) : text;
}

std::string time_text(std::int64_t hhmmsscc, bool hundredths) {
  if (hhmmsscc < 0 || hhmmsscc > 99999999) return std::to_string(hhmmsscc);
  // Padding restores the leading zero a number loses: 9051500 becomes 09051500 and reads 09:05:15.
  return time_text(fmt::format("{:08}", hhmmsscc), hundredths);
}

}  // namespace cambio::app
