// What the commands check an operator's dates against, and today by the run-time's clock.
#ifndef CAMBIO_APPS_CAMBIO_COMMAND_INPUT_HPP_
#define CAMBIO_APPS_CAMBIO_COMMAND_INPUT_HPP_

#include <string>

namespace cambio::app {

// Today, YYYYMMDD, by the run-time's clock (CAMBIO_CLOCK, --clock).
std::string today();

// Whether text is a date YYYYMMDD with a month and a day that can be.
bool is_date(const std::string& text);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_COMMAND_INPUT_HPP_
