// The host's text shown on a terminal: one byte string of the host's code page turned into
// UTF-8.
//
// The host writes code page 850 (the accented Spanish letters, Ñ, ¿, ¡) and draws its vouchers
// with the box characters of code page 437. Both pages agree on the Spanish lower-case letters,
// Ñ, É, Ç, ü, ¿, ¡ and the single box lines, and differ where 850 put its accented capitals
// (Á Í Ó Ú) in place of 437's double-line box pieces. The conversion takes code page 437's
// table for every byte from 0x80 up, so boxes come out whole; Á Í Ó Ú written by an 850 program
// show as the 437 characters of their bytes.
//
// Printable ASCII (0x20 to 0x7E) is unchanged. The control bytes 0x00 to 0x1F and 0x7F become
// the symbols a DOS screen shows for them (0x01 ☺ ... 0x1F ▼, 0x7F ⌂; 0x00 a space), so nothing
// that reaches the terminal is a control: a spool line cannot move the cursor or change colours.
#ifndef CAMBIO_HOST_PRINTING_CODE_PAGE_HPP_
#define CAMBIO_HOST_PRINTING_CODE_PAGE_HPP_

#include <string>
#include <string_view>

namespace cambio::host {

// The Unicode character a byte of the host's text stands for.
char32_t host_character(unsigned char byte);

// Every byte of host_text as its character, in UTF-8.
std::string host_text_to_utf8(std::string_view host_text);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_PRINTING_CODE_PAGE_HPP_
