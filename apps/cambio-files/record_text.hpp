// A record's bytes as text for the operator. escape_record keeps printable ASCII (space to '~')
// as it is and writes every other byte as \xNN (lower-case hex), and the backslash itself as
// \\, so that the line can be read back byte for byte and never holds a control character.
// hex_dump writes 16 bytes a line: the offset, the bytes in hex, and the printable ones beside.
#ifndef CAMBIO_APPS_CAMBIO_FILES_RECORD_TEXT_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_RECORD_TEXT_HPP_

#include <string>
#include <string_view>

namespace cambio::files {

std::string escape_record(std::string_view bytes);

// Lines of "  0000  41 42 43 ...  ABC", each ending in a line feed; nothing for no bytes.
std::string hex_dump(std::string_view bytes);

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_RECORD_TEXT_HPP_
