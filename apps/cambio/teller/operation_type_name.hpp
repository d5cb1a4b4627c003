// An operation's type ("01" to "06", as the operations record and the movement legs keep it) in
// the words the listings and answers use.
#ifndef CAMBIO_APPS_CAMBIO_TELLER_OPERATION_TYPE_NAME_HPP_
#define CAMBIO_APPS_CAMBIO_TELLER_OPERATION_TYPE_NAME_HPP_

#include <string_view>

namespace cambio::app {

// "purchase", "sale", "purchase reversal", "sale reversal"; "other" for any other type.
const char* operation_type_name(std::string_view type);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_TELLER_OPERATION_TYPE_NAME_HPP_
