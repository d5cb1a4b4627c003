// What a cambio installation holds: the module library, the host suite, and the routines each
// is expected to provide, found through the run-time exactly as the module finds them.
#ifndef CAMBIO_APPS_CAMBIO_INSTALLATION_HPP_
#define CAMBIO_APPS_CAMBIO_INSTALLATION_HPP_

#include <string>
#include <string_view>
#include <vector>

namespace cambio::app {

struct RoutineCheck {
  std::string name;
  bool found = false;
};

struct LibraryCheck {
  std::string file_name;  // as the module writes it
  std::string located;    // the shared object it maps to, or empty
  bool loaded = false;
  std::vector<RoutineCheck> routines;
};

// The module path an installation uses when CAMBIO_MODULE_PATH is not set: the modules folder
// beside the folder of the cambio executable, which executable_link names. Empty when that
// cannot be told as an absolute path: no folder is searched then, never one found from the
// current folder.
std::string default_module_path(const std::string& executable_link = "/proc/self/exe");

// Loads the module library and the host's system-services library and checks their routines.
std::vector<LibraryCheck> check_installation();

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_INSTALLATION_HPP_
