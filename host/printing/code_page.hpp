// The host's text shown on a terminal: one byte string of the host's code page turned into
// UTF-8.
//
// The host writes code page 850 by default: the accented letters (Á É Í Ó Ú Ñ, ¿, ¡) and the
// box lines its vouchers and reports draw with. CAMBIO_HOST_CODE_PAGE names another (any name
// iconv knows, CP437 say); a name iconv does not know is reported once and 850 is used. The
// bytes from 0x80 up are read through iconv; one a page leaves unassigned, or gives a C1
// control (ISO-8859-1 reads 0x80 to 0x9F so, 0x9B a CSI), shows as U+FFFD.
//
// Printable ASCII (0x20 to 0x7E) is unchanged. The control bytes 0x00 to 0x1F and 0x7F become
// the symbols a DOS screen shows for them (0x01 ☺ ... 0x1F ▼, 0x7F ⌂; 0x00 a space), so nothing
// that reaches the terminal is a control: a spool line cannot move the cursor or change colours.
#ifndef CAMBIO_HOST_PRINTING_CODE_PAGE_HPP_
#define CAMBIO_HOST_PRINTING_CODE_PAGE_HPP_

#include <string>
#include <string_view>

#include "cambio/runtime.h"

namespace cambio::host {

// The Unicode character a byte of the host's text stands for.
char32_t host_character(unsigned char byte);

// Every byte of host_text as its character, in UTF-8.
CAMBIO_RT_API std::string host_text_to_utf8(std::string_view host_text);

// UTF-8 text (an operator's input: a customer's name with accents) in the host's code page:
// printable ASCII as it is, every other character as the page's byte for it. Empty, with
// *bad set to the first character the page cannot hold (or to a byte that is no UTF-8), when
// it cannot be written; control characters are refused too.
CAMBIO_RT_API std::string utf8_to_host_text(std::string_view utf8, std::string* bad);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_PRINTING_CODE_PAGE_HPP_
