// Cancel by name.
//
// Routines with private data register a handler under their name; a cancel of the name calls
// every handler registered for it, in registration order. The module's programs do this
// through PrivateData (private_data.hpp); a test double does it to see cancels happen.
#ifndef CAMBIO_RUNTIME_CANCEL_HPP_
#define CAMBIO_RUNTIME_CANCEL_HPP_

#include <string_view>

#include "cambio/runtime.h"

namespace cambio::rt {

CAMBIO_RT_API void cancel(std::string_view name);
CAMBIO_RT_API bool on_cancel(std::string_view name, rt_cancel_handler handler, void* context);
CAMBIO_RT_API bool remove_on_cancel(std::string_view name, rt_cancel_handler handler,
                                    void* context);

}  // namespace cambio::rt

#endif  // CAMBIO_RUNTIME_CANCEL_HPP_
