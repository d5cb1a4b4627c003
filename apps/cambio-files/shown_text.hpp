// A text field's bytes as the operator reads them: UTF-8, the bytes from 0x80 up read as the
// characters of the host's code page (host/printing/code_page.hpp: 850 unless
// CAMBIO_HOST_CODE_PAGE names another), printable ASCII as it is. A byte that shows no character
// -- a control byte, 0x7F, one the code page leaves unassigned -- is written \xNN (lower-case
// hex), so no control reaches the terminal. A backslash stays as it is (a host path reads as
// one, HOST\MOVES\VANTA04.DAT) but where what follows it starts with a backslash or an 'x' (a
// backslash, an 'x', an escape); there it is written \\. Read from the left, "\\" is then a
// backslash, "\xNN" an escape and any other backslash itself, so the bytes can be told back
// exactly. The spaces that pad the field on the right are dropped.
#ifndef CAMBIO_APPS_CAMBIO_FILES_SHOWN_TEXT_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_SHOWN_TEXT_HPP_

#include <string>
#include <string_view>

namespace cambio::files {

std::string shown_text(std::string_view bytes);

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_SHOWN_TEXT_HPP_
