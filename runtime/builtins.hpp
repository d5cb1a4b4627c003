// The run-time's own routines (RT_TOUPPER, RT_CREATE_DIR, RT_TEXT_FILE), found by name even
// when the host loaded the run-time privately and its exports are not in the global scope.
#ifndef CAMBIO_RUNTIME_BUILTINS_HPP_
#define CAMBIO_RUNTIME_BUILTINS_HPP_

#include <string>

namespace cambio::rt {

void* find_builtin(const std::string& key);

}  // namespace cambio::rt

#endif  // CAMBIO_RUNTIME_BUILTINS_HPP_
