// The module library as a host sees it: it exports the eighteen entry points of
// cambio/module.h and its information record, under those names, and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "cambio/module.h"

namespace {

// The symbols a shared object defines in its dynamic symbol table.
std::set<std::string> exported_symbols(const std::string& library) {
  std::set<std::string> names;
  const std::string command = "nm -D --defined-only '" + library + "' 2>/dev/null";
  FILE* out = ::popen(command.c_str(), "r");
  if (out == nullptr) return names;
  char line[512];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    std::istringstream words(line);
    std::string address, type, name;
    if (!(words >> address >> type >> name)) continue;
    // What the toolchain adds of its own: sections' bounds, the address sanitizer's records.
    // Anything else, a C++ name that got out among them, counts.
    static const std::set<std::string> kToolchain = {"_init", "_fini", "_edata", "_end",
                                                     "__bss_start"};
    if (kToolchain.count(name) != 0 || name.rfind("__odr_asan", 0) == 0 ||
        name.rfind("__asan", 0) == 0 || name.rfind("__ubsan", 0) == 0) {
      continue;
    }
    // The standard library's inline objects (std::ranges' customisation points) are unique
    // symbols that every library using them carries, whatever its visibility; the dynamic linker
    // merges them. They are the standard library's, not the module's.
    if (type == "u" && name.rfind("_ZNSt", 0) == 0) continue;
    names.insert(name);
  }
  ::pclose(out);
  return names;
}

TEST(ModuleExportsTest, TheLibraryExportsTheEntryPointsAndNothingElse) {
  const std::set<std::string> expected = {"ZUVOA01",
                                          "ZUVOA02",
                                          "ZUVOA04",
                                          "ZUVOA07",
                                          "ZUVOA08",
                                          "ZUVOA09",
                                          "ZUVOA10",
                                          "ZUVOA11",
                                          "ZUVOA12",
                                          "ZUVOA13",
                                          "ZUVOR01",
                                          "ZUVOR02",
                                          "ZUVOR03",
                                          "ZUVOR04",
                                          "ZUVOR08",
                                          "ZUVOR11",
                                          "ZUVOR12",
                                          "ZUVOT02A",
                                          "cambio_module_version"};
  const std::set<std::string> found =
      exported_symbols(std::string(CAMBIO_MODULE_DIR) + "/trevandolimaxeur-01.so");
  ASSERT_FALSE(found.empty()) << "nm could not read the library";
  EXPECT_EQ(found, expected);
}

}  // namespace
