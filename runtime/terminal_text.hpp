// Text from outside the program -- a path, a name, a record's text, a line of a file -- as it
// may be shown on a terminal or in a message.
//
// Every character of well-formed UTF-8 is kept as it is, but for those a terminal acts on or
// that change how a line reads: the C0 controls (0x00 to 0x1F, tab and line feed too), DEL
// (0x7F), the C1 controls (U+0080 to U+009F: U+009B is a CSI as much as ESC '[' is) and the
// bidirectional overrides and isolates (U+202A to U+202E, U+2066 to U+2069). Those, and every
// byte that is no part of well-formed UTF-8, are written \xNN, one escape a byte, in lower-case
// hex. A backslash stays a backslash (a host path reads as one, C:\CAMBIO\DATA), so the text
// shown is not always the bytes told back; and what comes out is shown the same when passed
// through again, so text made safe once may be made safe again on its way out.
#ifndef CAMBIO_RUNTIME_TERMINAL_TEXT_HPP_
#define CAMBIO_RUNTIME_TERMINAL_TEXT_HPP_

#include <string>
#include <string_view>

#include "cambio/runtime.h"

namespace cambio::rt {

CAMBIO_RT_API std::string terminal_text(std::string_view text);

}  // namespace cambio::rt

#endif  // CAMBIO_RUNTIME_TERMINAL_TEXT_HPP_
