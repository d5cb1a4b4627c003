// An amount as the counter shows it to a person: 1234567.5 as "1,234,567.50", at the value's own
// decimals, a "-" in front when negative.
#ifndef CAMBIO_APPS_CAMBIO_COUNTER_AMOUNT_TEXT_HPP_
#define CAMBIO_APPS_CAMBIO_COUNTER_AMOUNT_TEXT_HPP_

#include <string>

#include "runtime/fields/decimal.hpp"

namespace cambio::app {

std::string amount_text(const fields::Decimal& value);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_COUNTER_AMOUNT_TEXT_HPP_
