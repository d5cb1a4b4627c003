/*
 * Groups the whole digits of a decimal's text in threes from the right, leaving sign and decimals
 * as they are.
 */
#include "apps/cambio/counter/amount_text.hpp"

namespace cambio::app {

std::string amount_text(const fields::Decimal& value) {
  const std::string digits = value.to_string();
  const std::size_t start = !digits.empty() && digits[0] == '-' ? 1 : 0;
  const std::size_t dot = digits.find('.');
  const std::size_t whole_end = dot == std::string::npos ? digits.size() : dot;
  std::string text = digits.substr(0, start);
  for (std::size_t i = start; i < whole_end; ++i) {
    // In 1234567 the commas fall where six and three digits remain; i > start keeps 123456 from
    // beginning with one.
    if (i > start && (whole_end - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text + digits.substr(whole_end);
}

}  // namespace cambio::app
