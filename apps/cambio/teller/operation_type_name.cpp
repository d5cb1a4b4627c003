/*
 * Compares the two-character code exactly and returns a string literal, so a caller has nothing to
 * free.
 */
#include "apps/cambio/teller/operation_type_name.hpp"

namespace cambio::app {

const char* operation_type_name(std::string_view type) {
  if (type == "01") return "purchase";
  if (type == "02") return "sale";
  if (type == "05") return "purchase reversal";
  if (type == "06") return "sale reversal";
  return "other";
}

}  // namespace cambio::app
