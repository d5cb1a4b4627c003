// Fields of the host's records as a listing shows them: a packed field as its
// digits with its decimals ("1500.00"), or "?" when its bytes are no packed decimal; a text
// field without its trailing spaces.
#ifndef CAMBIO_HOST_SYSTEM_LISTING_TEXT_HPP_
#define CAMBIO_HOST_SYSTEM_LISTING_TEXT_HPP_

#include <string>
#include <string_view>

#include "runtime/fields/fields.hpp"

namespace cambio::host {

std::string amount_text(fields::ConstRecord record, fields::Packed field);

std::string_view trimmed_text(std::string_view text);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_SYSTEM_LISTING_TEXT_HPP_
