/*
 * Stands in for the routines a module calls, by registering C function pointers with the run-time
 * under their names. Such a pointer carries no context, so templates generate one function per
 * slot and argument count, and the process-wide g_slots tells each function which double and which
 * fake it serves. A call gathers its arguments into an array and enters on_call, which records the
 * event and then runs a response. Cancels come back through record_cancel and join the same event
 * list, which keeps calls and cancels in order.
 */
#include "tests/support/host_double.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "cambio/runtime.h"
#include "runtime/routine_name.hpp"

namespace cambio::testing {

// The context of a cancel hook. The run-time is given its raw address, so it must neither move nor
// go away before rt_remove_on_cancel.
struct HostDouble::Watch {
  std::string name;
  HostDouble* owner = nullptr;
};

// Held through unique_ptr, so the address of watch stays the same when fakes_ grows.
struct HostDouble::Fake {
  std::string name;
  std::vector<std::size_t> widths;
  Response response;
  std::deque<Response> script;
  std::size_t slot = 0;
  Watch watch;  // its cancels
};

namespace {

// A null owner marks the slot as free; otherwise fake is an index into the owner's fakes_.
struct Slot {
  HostDouble* owner = nullptr;
  std::size_t fake = 0;
};

std::array<Slot, HostDouble::kMaxFakes> g_slots;

// Ignores its index: expanding it over a sequence gives one void* parameter per element.
template <std::size_t>
using Pointer = void*;

template <std::size_t S, class Sequence>
struct Trampoline;

// With the sequence 0, 1, 2 this yields int call(void*, void*, void*), a plain function with its
// slot number compiled in.
template <std::size_t S, std::size_t... I>
struct Trampoline<S, std::index_sequence<I...>> {
  static int call(Pointer<I>... arguments) {
    // The closing nullptr keeps the array from having zero elements when the routine takes no
    // arguments.
    void* addresses[] = {arguments..., nullptr};
    return g_slots[S].owner->on_call(g_slots[S].fake, addresses);
  }
};

template <class Fn>
void* as_entry(Fn* fn) {
  // The bits are copied because C++ does not guarantee a cast from a function pointer to void*.
  void* entry = nullptr;
  std::memcpy(&entry, &fn, sizeof entry);
  return entry;
}

template <std::size_t S, std::size_t... N>
std::array<void*, sizeof...(N)> entries_of_slot(std::index_sequence<N...>) {
  return {as_entry(&Trampoline<S, std::make_index_sequence<N>>::call)...};
}

template <std::size_t... S>
auto all_entries(std::index_sequence<S...>) {
  // Counts run from 0 to kMaxArguments inclusive, hence the + 1: 48 slots by 17 counts make 816
  // functions.
  return std::array{
      entries_of_slot<S>(std::make_index_sequence<HostDouble::kMaxArguments + 1>{})...};
}

// entry(slot, argument count): a distinct C entry point per slot and count.
void* entry(std::size_t slot, std::size_t count) {
  static const auto table = all_entries(std::make_index_sequence<HostDouble::kMaxFakes>{});
  return table[slot][count];
}

}  // namespace

void HostDouble::record_cancel(void* context) {
  auto* watch = static_cast<Watch*>(context);
  watch->owner->events_.push_back({watch->name, true, {}});
}

void Arguments::set(std::size_t i, std::string_view bytes) const {
  // Copies all of bytes whatever width the fake declared, so the caller's argument must have room
  // for them.
  std::memcpy((*this)[i], bytes.data(), bytes.size());
}

// Defined here because unique_ptr needs the complete Fake and Watch to destroy them, and the
// header only declares both.
HostDouble::HostDouble() = default;

// Withdraws every entry and hook before the members go, since the run-time holds addresses inside
// them. Clearing the slots lets a later double use them.
HostDouble::~HostDouble() {
  for (const auto& fake : fakes_) {
    rt_unregister(fake->name.c_str());
    rt_remove_on_cancel(fake->name.c_str(), &record_cancel, &fake->watch);
    g_slots[fake->slot] = {};
  }
  for (const auto& watch : watches_) {
    rt_remove_on_cancel(watch->name.c_str(), &record_cancel, watch.get());
  }
}

HostDouble::Fake* HostDouble::find(std::string_view name) {
  const auto key = rt::routine_key(name);
  for (const auto& fake : fakes_) {
    if (rt::routine_key(fake->name) == key) return fake.get();
  }
  return nullptr;
}

void HostDouble::fake(std::string_view name, std::vector<std::size_t> widths, Response response) {
  if (widths.size() > kMaxArguments) throw std::invalid_argument("too many arguments for a fake");
  // Declaring a name again keeps its slot, cancel hook and queued script. Only the widths, the
  // default response and the entry for the new argument count change.
  if (Fake* existing = find(name)) {
    existing->widths = std::move(widths);
    existing->response = std::move(response);
    rt_register(existing->name.c_str(), entry(existing->slot, existing->widths.size()));
    return;
  }
  const auto free_slot = std::find_if(g_slots.begin(), g_slots.end(),
                                      [](const Slot& slot) { return slot.owner == nullptr; });
  if (free_slot == g_slots.end()) throw std::runtime_error("no free slot for another fake");
  auto fake = std::make_unique<Fake>();
  fake->name = std::string(name);
  fake->widths = std::move(widths);
  fake->response = std::move(response);
  fake->slot = static_cast<std::size_t>(free_slot - g_slots.begin());
  fake->watch = {fake->name, this};
  *free_slot = {this, fakes_.size()};
  // The slot already holds the index the fake will get from the push_back below. A refused name
  // gives the slot back before throwing.
  if (rt_register(fake->name.c_str(), entry(fake->slot, fake->widths.size())) != RT_OK) {
    *free_slot = {};
    throw std::invalid_argument("fake routine name refused: " + fake->name);
  }
  rt_on_cancel(fake->name.c_str(), &record_cancel, &fake->watch);
  fakes_.push_back(std::move(fake));
}

void HostDouble::script(std::string_view name, std::vector<Response> responses) {
  Fake* fake = find(name);
  if (fake == nullptr) throw std::invalid_argument("script for a routine that is not faked");
  for (auto& response : responses) fake->script.push_back(std::move(response));
}

void HostDouble::watch_cancel(std::string_view name) {
  auto watch = std::make_unique<Watch>();
  watch->name = std::string(name);
  watch->owner = this;
  rt_on_cancel(watch->name.c_str(), &record_cancel, watch.get());
  watches_.push_back(std::move(watch));
}

int HostDouble::on_call(std::size_t index, void** addresses) {
  Fake& fake = *fakes_[index];
  Event event{fake.name, false, {}};
  for (std::size_t i = 0; i < fake.widths.size(); ++i) {
    event.arguments.emplace_back(static_cast<const char*>(addresses[i]), fake.widths[i]);
  }
  // Recorded before any response runs, so the copies show the arguments as they were on entry.
  events_.push_back(std::move(event));
  const Arguments arguments(addresses, fake.widths);
  if (!fake.script.empty()) {
    // Taken off the queue before it runs, so a nested call of the same fake gets the next
    // response. An empty scripted response uses up its turn and answers 0 without falling back to
    // the default.
    Response next = std::move(fake.script.front());
    fake.script.pop_front();
    return next ? next(arguments) : 0;
  }
  return fake.response ? fake.response(arguments) : 0;
}

std::vector<Event> HostDouble::calls(std::string_view name) const {
  std::vector<Event> out;
  const auto key = rt::routine_key(name);
  for (const Event& event : events_) {
    if (!event.cancel && rt::routine_key(event.name) == key) out.push_back(event);
  }
  return out;
}

std::size_t HostDouble::call_count(std::string_view name) const { return calls(name).size(); }

Response set_argument(std::size_t index, std::string bytes) {
  return [index, bytes = std::move(bytes)](const Arguments& arguments) {
    arguments.set(index, bytes);
    return 0;
  };
}

}  // namespace cambio::testing
