// Texts an operator types compared without regard to case: a customer's name, a teller's. The
// letters of ASCII and of Latin-1 (á é í ó ú ñ ü ...) are upper-cased, so "josé" finds "JOSÉ";
// every other character stays as it is.
#ifndef CAMBIO_APPS_CAMBIO_TELLER_TEXT_CASE_HPP_
#define CAMBIO_APPS_CAMBIO_TELLER_TEXT_CASE_HPP_

#include <string>
#include <string_view>

namespace cambio::app {

// utf8 upper-cased; bytes that are no UTF-8 stay as they are.
std::string upper_case(std::string_view utf8);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_TELLER_TEXT_CASE_HPP_
