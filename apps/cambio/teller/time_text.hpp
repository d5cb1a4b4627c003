// A time of the clock as the listings show it: the records keep HHMMSScc (eight digits, packed
// or zoned), a person reads 10:30:05, or 10:30:05.25 where the hundredths tell entries apart.
#ifndef CAMBIO_APPS_CAMBIO_TELLER_TIME_TEXT_HPP_
#define CAMBIO_APPS_CAMBIO_TELLER_TIME_TEXT_HPP_

#include <cstdint>
#include <string>
#include <string_view>

namespace cambio::app {

// hhmmsscc: eight digits. Anything else is shown as it is, so a damaged field is seen as such.
std::string time_text(std::string_view hhmmsscc, bool hundredths = false);

// The same for a time held as a number (a packed field): 10300525 is 10:30:05.25.
std::string time_text(std::int64_t hhmmsscc, bool hundredths = false);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_TELLER_TIME_TEXT_HPP_
