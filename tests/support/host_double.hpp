// A host double for tests: fake routines registered by name through the run-time.
//
// Every call of a fake is recorded with copies of its argument bytes (as many bytes of each
// argument as the fake declares), and every cancel of a faked or watched name is recorded in
// the same sequence, so a test reads like a table of calls: "the second event is KEPLR31 with
// routine name "ZUVOA01 ", then a cancel of KEPLR31". Responses are scripted per test: a
// default response per fake, and a queue of responses taken first, one per call. The double
// unregisters its fakes when it goes.
#ifndef CAMBIO_TESTS_SUPPORT_HOST_DOUBLE_HPP_
#define CAMBIO_TESTS_SUPPORT_HOST_DOUBLE_HPP_

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cambio::testing {

// The arguments of one call, as a scripted response sees them.
class Arguments {
 public:
  Arguments(void** addresses, const std::vector<std::size_t>& widths)
      : addresses_(addresses), widths_(widths) {}

  std::size_t size() const { return widths_.size(); }
  char* operator[](std::size_t i) const { return static_cast<char*>(addresses_[i]); }
  // The declared bytes of argument i.
  std::string_view bytes(std::size_t i) const { return {(*this)[i], widths_[i]}; }
  // Copies bytes into argument i, from its start.
  void set(std::size_t i, std::string_view bytes) const;

 private:
  void** addresses_;
  const std::vector<std::size_t>& widths_;
};

using Response = std::function<int(const Arguments&)>;

struct Event {
  std::string name;                    // as the fake or watch was declared
  bool cancel = false;                 // a cancel rather than a call
  std::vector<std::string> arguments;  // copies at entry, one per argument
};

class HostDouble {
 public:
  static constexpr std::size_t kMaxArguments = 16;
  static constexpr std::size_t kMaxFakes = 48;

  HostDouble();
  ~HostDouble();
  HostDouble(const HostDouble&) = delete;
  HostDouble& operator=(const HostDouble&) = delete;

  // Registers a fake under name taking widths.size() arguments; widths[i] bytes of argument i
  // are recorded (0: none, for the common area). The response runs on every call not scripted;
  // without one the fake returns 0 and changes nothing.
  void fake(std::string_view name, std::vector<std::size_t> widths, Response response = {});

  // Responses for the next calls of a fake, one per call, before its default response.
  void script(std::string_view name, std::vector<Response> responses);

  // Records cancels of a name that is not faked here (a routine of the module, say).
  void watch_cancel(std::string_view name);

  const std::vector<Event>& events() const { return events_; }
  std::vector<Event> calls(std::string_view name) const;
  std::size_t call_count(std::string_view name) const;
  void clear_events() { events_.clear(); }

  // Implementation: the trampolines reach the double through here.
  int on_call(std::size_t fake, void** addresses);

 private:
  struct Fake;
  struct Watch;
  Fake* find(std::string_view name);
  static void record_cancel(void* context);

  std::vector<std::unique_ptr<Fake>> fakes_;
  std::vector<std::unique_ptr<Watch>> watches_;
  std::vector<Event> events_;
};

// A response that copies fixed bytes into one argument and returns 0.
Response set_argument(std::size_t index, std::string bytes);

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_SUPPORT_HOST_DOUBLE_HPP_
