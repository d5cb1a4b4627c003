// The module libraries the purchase and sale posting routines load before every accounting
// call, in this order: the host's system-services library, 37 libraries of the host's other
// modules (this library among them), the eleven lending-module libraries 01 to 11, and four
// further module libraries. The names are those of the host's installation: an installation
// maps each to the shared object that provides it (modules.txt); a name it does not provide
// loads nothing. Loading a library that is loaded already costs one table lookup.
#ifndef CAMBIO_MODULE_FRAME_MODULE_LIBRARIES_HPP_
#define CAMBIO_MODULE_FRAME_MODULE_LIBRARIES_HPP_

#include <array>
#include <string_view>

#include "module/frame/library_load.hpp"

namespace cambio::fx {

inline constexpr std::array<std::string_view, 53> kModuleLibraries = {
    kSystemServicesLibrary,
    // the host's other modules
    "hostmodule-01.dll", "hostmodule-02.dll", "hostmodule-03.dll", "hostmodule-04.dll",
    "hostmodule-05.dll", "hostmodule-06.dll", "hostmodule-07.dll", "hostmodule-08.dll",
    "hostmodule-09.dll", "hostmodule-10.dll", "hostmodule-11.dll", "hostmodule-12.dll",
    "hostmodule-13.dll", "hostmodule-14.dll", "hostmodule-15.dll", "hostmodule-16.dll",
    "hostmodule-17.dll", "hostmodule-18.dll", kThisLibrary, "hostmodule-19.dll",
    "hostmodule-20.dll", "hostmodule-21.dll", "hostmodule-22.dll", "hostmodule-23.dll",
    "hostmodule-24.dll", "hostmodule-25.dll", "hostmodule-26.dll", "hostmodule-27.dll",
    "hostmodule-28.dll", "hostmodule-29.dll", "hostmodule-30.dll", "hostmodule-31.dll",
    "hostmodule-32.dll", "hostmodule-33.dll", "hostmodule-34.dll", "hostmodule-35.dll",
    "hostmodule-36.dll",
    // the lending module
    "lending-01.dll", "lending-02.dll", "lending-03.dll", "lending-04.dll", "lending-05.dll",
    "lending-06.dll", "lending-07.dll", "lending-08.dll", "lending-09.dll", "lending-10.dll",
    "lending-11.dll",
    // further modules
    "further-01.dll", "further-02.dll", "further-03.dll", "further-04.dll"};

// Loads the whole list, keeping the last handle as the routines keep it.
inline void load_module_libraries(LibraryLoad& load) {
  for (std::string_view name : kModuleLibraries) load(name);
}

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_FRAME_MODULE_LIBRARIES_HPP_
