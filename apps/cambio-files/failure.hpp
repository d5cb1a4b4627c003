// How a command of cambio-files ends. A Failure carries a message that names the file and the
// cause; main prints it after "cambio-files: " on stderr and exits with kExitError. The message
// is kept as a terminal may show it (runtime/terminal_text.hpp): a path or a name it quotes
// brings no control character with it, and a NUL byte there is \x00 rather than its end.
#ifndef CAMBIO_APPS_CAMBIO_FILES_FAILURE_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_FAILURE_HPP_

#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/terminal_text.hpp"

namespace cambio::files {

inline constexpr int kExitDone = 0;          // the command did what it was asked
inline constexpr int kExitDisagreement = 1;  // verify found a key table that disagrees
inline constexpr int kExitError = 2;         // usage, access, record-manager or save-file error

class Failure : public std::runtime_error {
 public:
  explicit Failure(std::string_view message) : std::runtime_error(rt::terminal_text(message)) {}
};

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_FAILURE_HPP_
