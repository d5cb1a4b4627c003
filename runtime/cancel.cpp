/*
 * Keeps, for each routine key, the list of handler and context pairs that a cancel runs. Names go
 * through routine_key first, so spellings that give the same key share one list, and a name
 * without a key is turned away. The first registration creates a list and removing its last pair
 * drops it.
 */
#include "runtime/cancel.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/routine_name.hpp"

namespace cambio::rt {
namespace {

using Handler = std::pair<rt_cancel_handler, void*>;

std::unordered_map<std::string, std::vector<Handler>>& handlers() {
  // Never destroyed: programs in other libraries remove their handlers during process exit.
  static auto* table = new std::unordered_map<std::string, std::vector<Handler>>;
  return *table;
}

}  // namespace

void cancel(std::string_view name) {
  const auto key = routine_key(name);
  if (!key) return;
  auto it = handlers().find(*key);
  if (it == handlers().end()) return;
  // A handler may register or remove handlers; work from a copy.
  const std::vector<Handler> to_call = it->second;
  // A handler that an earlier one removes during this pass is still called, so its context must
  // stay valid until the pass ends.
  for (const auto& [handler, context] : to_call) handler(context);
}

bool on_cancel(std::string_view name, rt_cancel_handler handler, void* context) {
  const auto key = routine_key(name);
  if (!key || handler == nullptr) return false;
  // Duplicates are kept: a pair registered twice is called twice and takes two removals.
  handlers()[*key].emplace_back(handler, context);
  return true;
}

bool remove_on_cancel(std::string_view name, rt_cancel_handler handler, void* context) {
  const auto key = routine_key(name);
  if (!key) return false;
  auto it = handlers().find(*key);
  if (it == handlers().end()) return false;
  auto& list = it->second;
  const auto found = std::find(list.begin(), list.end(), Handler{handler, context});
  if (found == list.end()) return false;
  list.erase(found);
  if (list.empty()) handlers().erase(it);
  return true;
}

}  // namespace cambio::rt
