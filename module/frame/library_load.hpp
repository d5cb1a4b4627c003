// Loading module libraries by file name before calling routines that live in them. A load of
// a library that is already loaded costs one table lookup, so loads are repeated freely. The
// handle is kept, as the routines keep it, and not used.
#ifndef CAMBIO_MODULE_FRAME_LIBRARY_LOAD_HPP_
#define CAMBIO_MODULE_FRAME_LIBRARY_LOAD_HPP_

#include <string_view>

#include "runtime/loader.hpp"

namespace cambio::fx {

// The host's system-services library, loaded before every file-location lookup.
inline constexpr std::string_view kSystemServicesLibrary = "keplservice.dll";
// This library, loaded by the posting and report routines before they call its access modules.
inline constexpr std::string_view kThisLibrary = "trevandolimaxeur-01.dll";

static_assert(kSystemServicesLibrary.size() == 15);
static_assert(kThisLibrary.size() == 23);

class LibraryLoad {
 public:
  void operator()(std::string_view file_name) { handle_ = rt::load_library(file_name); }
  void* handle() const { return handle_; }

 private:
  void* handle_ = nullptr;
};

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_FRAME_LIBRARY_LOAD_HPP_
