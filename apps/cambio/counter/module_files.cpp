#include "apps/cambio/counter/module_files.hpp"

#include "cambio/runtime.h"
#include "records/access_codes.hpp"

namespace cambio::app {
namespace {

namespace access = records::access;

using Access = int (*)(void*, void*, void*, void*, void*, void*);
using OperationsAccess = int (*)(void*, void*, void*, void*, void*, void*, void*, void*);

// Bigger than any of the module's records: a read that finds nothing leaves it as it is.
constexpr std::size_t kRecordRoom = 8192;

}  // namespace

bool make_module_file(Session& session, std::string_view access_module, std::string* status) {
  const std::string name(access_module);
  void* entry = rt_resolve(name.c_str());
  if (entry == nullptr) {
    *status = "routine " + name + " not found";
    return false;
  }
  // The key of all 0xFF bytes is no record's key.
  std::string record(kRecordRoom, '\xFF'), key_2(kRecordRoom, '\xFF'), key_4(kRecordRoom, '\xFF');
  auto call = [&](std::string_view operation) {
    std::string op(operation), answer(access::done), key(access::primary_key),
        mode(access::write_mode);
    if (name == "ZUVOA02") {
      reinterpret_cast<OperationsAccess>(entry)(session.common(), op.data(), record.data(),
                                                key_2.data(), key_4.data(), answer.data(),
                                                key.data(), mode.data());
    } else {
      reinterpret_cast<Access>(entry)(session.common(), op.data(), record.data(), answer.data(),
                                      key.data(), mode.data());
    }
    return answer;
  };
  // Only an open in normal mode makes a missing file.
  *status = call(access::get_equal);
  call(access::close);
  return *status == access::done || *status == access::not_found;
}

}  // namespace cambio::app
