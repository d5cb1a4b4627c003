/*
 * Takes today's date from the run-time and checks typed dates by their text alone.
 */
#include "apps/cambio/command_input.hpp"

#include <algorithm>
#include <cctype>

#include "cambio/runtime.h"

namespace cambio::app {

std::string today() {
  // Eight characters leave no room for a terminator, hence the explicit length below.
  char date[8];
  rt_date(date);
  return std::string(date, 8);
}

bool is_date(const std::string& text) {
  if (text.size() != 8 || !std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
      })) {
    return false;
  }
  // Both slices are digits by now, so stoi cannot throw.
  const int month = std::stoi(text.substr(4, 2));
  const int day = std::stoi(text.substr(6, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace cambio::app
