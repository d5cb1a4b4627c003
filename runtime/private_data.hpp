// A routine's private data: one instance per routine per process.
//
// Data is a class whose members are the routine's working fields, with their initial values
// as default member initialisers. The first call builds it (the first-call set-up); every later
// call finds it as the previous call left it; a cancel of the routine's name destroys it, which
// releases what it holds (its destructor closes what it opened), and the next call builds it
// afresh. A cancel that arrives while the routine is running (it cancels itself, or a routine
// it called cancels it) takes effect when the call returns.
//
// Data may have a `void release()`: a cancel calls it before the data goes, to give back what
// the routine holds outside the process's memory (an open file in the record manager). The end
// of the process does not call it: the libraries it would call may be gone by then, and the
// operating system takes back files and locks with the process.
#ifndef CAMBIO_RUNTIME_PRIVATE_DATA_HPP_
#define CAMBIO_RUNTIME_PRIVATE_DATA_HPP_

#include <memory>
#include <string_view>
#include <utility>

#include "runtime/cancel.hpp"

namespace cambio::rt {

template <class Data>
class PrivateData {
 public:
  // name: the routine's name, as its callers cancel it; a literal.
  explicit PrivateData(std::string_view name) : name_(name) {
    on_cancel(name_, &PrivateData::cancel_thunk, this);
  }
  ~PrivateData() { remove_on_cancel(name_, &PrivateData::cancel_thunk, this); }
  PrivateData(const PrivateData&) = delete;
  PrivateData& operator=(const PrivateData&) = delete;

  // Runs one call: fn(Data&) with the routine's data, set up first when due.
  template <class Fn>
  int run(Fn&& fn) {
    if (!data_) data_ = std::make_unique<Data>();
    active_ = true;
    const int return_code = std::forward<Fn>(fn)(*data_);
    active_ = false;
    if (cancel_pending_) {
      cancel_pending_ = false;
      drop();
    }
    return return_code;
  }

  bool is_set_up() const { return data_ != nullptr; }

 private:
  static void cancel_thunk(void* self) { static_cast<PrivateData*>(self)->cancel(); }
  void cancel() {
    if (active_) {
      cancel_pending_ = true;
    } else {
      drop();
    }
  }
  void drop() {
    if constexpr (requires(Data & data) { data.release(); }) {
      if (data_) data_->release();
    }
    data_.reset();
  }

  std::string_view name_;
  std::unique_ptr<Data> data_;
  bool active_ = false;
  bool cancel_pending_ = false;
};

}  // namespace cambio::rt

#endif  // CAMBIO_RUNTIME_PRIVATE_DATA_HPP_
