// The host's accounting routines GLIRR04 (one accounting line) and GLIRR96 (after the last
// line, with the last line unchanged), as one call site each. Both take sixteen arguments:
// the common area, the posting line, the work areas and fields below, which belong to the
// caller and which it never reads (they keep whatever the accounting routines leave in them),
// the operation context's teller name, the common area's posting context, the context's code,
// areas 2 and 1 and reference, the "0000" field again, a blank field of 8 and the caller's
// error location. Nothing is read back; the routine is cancelled after every call.
#ifndef CAMBIO_MODULE_POSTING_ACCOUNTING_ROUTINE_HPP_
#define CAMBIO_MODULE_POSTING_ACCOUNTING_ROUTINE_HPP_

#include <array>
#include <cstring>
#include <string_view>

#include "records/common_area.hpp"
#include "records/operation_context.hpp"
#include "runtime/call_site.hpp"
#include "runtime/cancel.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::fx {

// The caller's own areas handed to every accounting call.
struct AccountingWorkAreas {
  std::array<char, 976> work_area;  // blank, with 16-bit binary zeros at 672 and 680
  std::array<char, 208> short_area;
  char count[2] = {0x00, 0x08};  // 8, high byte first
  char counter[8];               // "0000" and four spaces at first
  std::array<char, 80> work_field;
  char blank[8];

  AccountingWorkAreas() {
    work_area.fill(' ');
    const fields::Record work(work_area.data(), work_area.size());
    fields::write(work, fields::Binary16{672}, 0);
    fields::write(work, fields::Binary16{680}, 0);
    short_area.fill(' ');
    std::memcpy(counter, "0000    ", sizeof counter);
    work_field.fill(' ');
    std::memset(blank, ' ', sizeof blank);
  }
};

class AccountingRoutine {
 public:
  explicit AccountingRoutine(std::string_view name) : name_(name), site_(name) {}

  // One call, then the cancel.
  void operator()(void* common, char* posting_line, AccountingWorkAreas& areas, char* context,
                  char* error_location) {
    namespace ca = records::common_area;
    namespace oc = records::operation_context;
    char* const common_bytes = static_cast<char*>(common);
    site_(common, posting_line, areas.work_area.data(), areas.short_area.data(), areas.count,
          areas.counter, areas.work_field.data(), context + oc::teller_name.offset,
          common_bytes + ca::posting_context.offset, context + oc::context_code.offset,
          context + oc::context_area_2.offset, context + oc::context_area_1.offset,
          context + oc::context_reference.offset, areas.counter, areas.blank, error_location);
    rt::cancel(name_);
  }

 private:
  std::string_view name_;
  rt::CallSite site_;
};

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_POSTING_ACCOUNTING_ROUTINE_HPP_
