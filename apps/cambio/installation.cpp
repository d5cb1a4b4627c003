/*
 * Finds out which libraries and routines an installation really provides, by loading each library
 * through the run-time and asking it for its expected names. A library that does not load is still
 * reported with its whole list, each routine marked as not found, so the caller can print both
 * cases alike. The libraries are not unloaded afterwards.
 */
#include "apps/cambio/installation.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "cambio/runtime.h"
#include "runtime/loader.hpp"

namespace cambio::app {
namespace {

// The module's entry points, as the host calls them.
const std::vector<std::string> kModuleRoutines = {
    "ZUVOA01", "ZUVOA02", "ZUVOA04", "ZUVOA07", "ZUVOA08", "ZUVOA09",
    "ZUVOA10", "ZUVOA11", "ZUVOA12", "ZUVOA13", "ZUVOR01", "ZUVOR02",
    "ZUVOR03", "ZUVOR04", "ZUVOR08", "ZUVOR11", "ZUVOR12", "ZUVOT02A"};

// The host routines the module calls that the reference host provides so far, under their
// exported (upper-case) names.
const std::vector<std::string> kHostRoutines = {
    "KEPLR31",  "KEPLR974", "TOBRA04",  "EXIST",    "REMOVE",     "KEPLA02",  "KEPLR995",
    "KEPLR01",  "QUITA",    "KEPLR776", "VANTR51",  "BIXUR03R",   "KEPLR999", "GLIRA133",
    "GLIRA16",  "GLIRR04",  "GLIRR96",  "VANTA04",  "VANTA16",    "JAMBA90",  "CRIVA15",
    "MOZKA10",  "GLIRA141", "WEMBA02",  "JAMBA216", "YARFA02",    "VANTA42",  "LUDGA15",
    "QOTSA04",  "VANTA02",  "VANTA91",  "KEPLA06",  "VANTA12",    "VANTA73",  "KEPLA54",
    "KEPLA118", "KEPLA148", "KEPLA149", "VANTA87",  "FENDRALOCK", "GLIRA15"};

LibraryCheck check(std::string_view file_name, const std::vector<std::string>& routines) {
  LibraryCheck library;
  library.file_name = file_name;
  library.located = rt::locate_library(file_name);
  void* handle = rt_load_library(library.file_name.c_str());
  library.loaded = handle != nullptr;
  for (const std::string& routine : routines) {
    // The handle is tested first because dlsym does not fail on a null one: with glibc that is
    // RTLD_DEFAULT, which searches the whole program and could report a routine its library never
    // gave.
    library.routines.push_back({routine, handle != nullptr && ::dlsym(handle, routine.c_str())});
  }
  return library;
}

}  // namespace

// Two folders up from the program, then modules: /opt/cambio/bin/cambio gives /opt/cambio/modules.
std::string default_module_path(const std::string& executable_link) {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink(executable_link, error);
  if (error || !executable.is_absolute()) return {};
  return (executable.parent_path().parent_path() / "modules").string();
}

std::vector<LibraryCheck> check_installation() {
  return {check("trevandolimaxeur-01.dll", kModuleRoutines),
          check("keplservice.dll", kHostRoutines)};
}

}  // namespace cambio::app
