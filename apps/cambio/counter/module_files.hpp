// The module's own record files, made through its access modules when they are missing: an
// access module that opens its file in normal mode looks the file up, finds it missing and has
// the module's file creator make it. So each file is read once (a Get Equal of a key no record
// has) and closed again; a file that is there is left as it was.
#ifndef CAMBIO_APPS_CAMBIO_COUNTER_MODULE_FILES_HPP_
#define CAMBIO_APPS_CAMBIO_COUNTER_MODULE_FILES_HPP_

#include <string>
#include <string_view>

#include "apps/cambio/counter/session.hpp"

namespace cambio::app {

// The files of every access module the branch's set-up makes.
inline constexpr const char* kModuleFiles[] = {"ZUVOA01", "ZUVOA04", "ZUVOA07", "ZUVOA08",
                                               "ZUVOA09", "ZUVOA10", "ZUVOA11", "ZUVOA12",
                                               "ZUVOA13", "ZUVOA02"};
// Those a purchase or a sale writes or reads (the operations and the account configurations).
inline constexpr const char* kPostingModuleFiles[] = {"ZUVOA02", "ZUVOA04", "ZUVOA08"};

// Makes the file of one access module when it is missing: true when it is there afterwards;
// *status is what the access module answered ("0000000" or "0000004" when the file is there).
bool make_module_file(Session& session, std::string_view access_module, std::string* status);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_COUNTER_MODULE_FILES_HPP_
