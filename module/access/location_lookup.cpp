/*
 * Finds where an access module's file lives, with its record length and page size, by reading the
 * host's file-location table through kepla02_. The read borrows the caller's own operation, key
 * number, open mode and status fields, so the first three are saved in the common area and put
 * back at the end. The status decides the path: a missing entry gets a default location, a locked
 * one is retried after a pause, any other failure is reported and ends the run, and a good read
 * fills the owner's fields.
 */
#include "module/access/location_lookup.hpp"

#include <time.h>

#include <cstring>
#include <string_view>

#include "cambio/recmgr.h"
#include "module/frame/field_bytes.hpp"
#include "records/access_codes.hpp"
#include "records/common_area.hpp"
#include "runtime/run_control.hpp"

namespace cambio::fx {
namespace {

namespace access = records::access;
namespace ca = records::common_area;
namespace flr = records::file_location;

}  // namespace

// One object serves one series of retries, since the count is never reset.
void RetryPause::operator()() {
  // 0, 0, 0, then 50 us doubling to 5 ms.
  constexpr long kFirstPauseNs = 50'000;
  constexpr long kLongestPauseNs = 5'000'000;
  ++attempts_;
  if (attempts_ <= 3) return;
  long pause = kFirstPauseNs;
  // Attempt 4 waits 50 us, attempt 5 100 us, attempt 10 3.2 ms; attempt 11 would reach 6.4 ms and
  // is cut to 5 ms. Stopping at the limit also keeps the doubling from overflowing however long
  // the lock lasts.
  for (int i = 4; i < attempts_ && pause < kLongestPauseNs; ++i) pause *= 2;
  if (pause > kLongestPauseNs) pause = kLongestPauseNs;
  timespec nap{0, pause};
  ::nanosleep(&nap, nullptr);
}

void LocationLookup::run(void* common, const LocationFields& owner, const CallerFields& caller) {
  std::memcpy(at(common, ca::saved_lookup_operation.offset), caller.operation, 5);
  std::memcpy(at(common, ca::saved_lookup_key_number.offset), caller.key_number, 4);
  std::memcpy(at(common, ca::saved_lookup_open_mode.offset), caller.open_mode, 3);
  load_(kSystemServicesLibrary);
  upcase_(common, owner.routine_name, 8);
  // For HUSKA01 the location and both lengths keep their earlier values unless an entry or a
  // default replaces them.
  if (!equals(owner.routine_name, "HUSKA01 ")) {
    std::memset(owner.file_location, ' ', 44);
    owner.record_length->set(0);
    owner.page_size->set(0);
  }

  RetryPause pause;
  for (;;) {
    // Key, record and parameters are set again on every pass, because the call before may have
    // changed them.
    std::memcpy(lookup_key_.data(), owner.routine_name, 8);
    std::memcpy(location_record_.data() + flr::routine_name.offset, owner.routine_name, 8);
    char* saved_operation = at(common, ca::saved_operation.offset);
    saved_operation[0] = '0';
    std::memcpy(saved_operation + 1, caller.operation, 5);
    std::memcpy(caller.operation, access::get_equal.data(), 5);
    std::memcpy(caller.key_number, access::primary_key.data(), 4);
    std::memcpy(caller.open_mode, access::read_mode.data(), 3);
    kepla02_(common, caller.operation, location_record_.data(), caller.status, caller.key_number,
             caller.open_mode);
    // Needed before the retry: the next pass saves caller.operation again and would otherwise save
    // the Get Equal code instead of the caller's operation.
    std::memcpy(caller.operation, saved_operation + 1, 5);

    if (equals(caller.status, access::not_found)) {
      default_location(common, owner);
      break;
    }
    if (equals(caller.status, access::locked)) {
      pause();
      continue;
    }
    if (!equals(caller.status, access::done)) {
      // The table cannot be read: the operator is told and the run ends.
      std::memcpy(at(common, ca::fatal_report_flag.offset), "S", 1);
      // The report names the routine that failed to read the table, not the one whose file was
      // wanted.
      std::memcpy(owner.routine_name, "KEPLA02 ", 8);
      Binary16Field operation, status;
      operation.set(RECMGR_OP_GET_EQUAL);
      status.set(
          fields::read(fields::ConstRecord(caller.status, 7), fields::Zoned{0, 7}).to_int64());
      const int return_code = keplr31_(common, owner.routine_name, operation.data(), status.data());
      std::memcpy(at(common, ca::fatal_report_flag.offset), "N", 1);
      // A run that ends on a failure never ends as a success.
      rt::stop_run(return_code != 0 ? return_code : RT_EXIT_FAILED_RUN);
    }
    char* first = location_record_.data() + flr::first_location.offset;
    char* second = location_record_.data() + flr::second_location.offset;
    upcase_(common, first, 42);
    keplr995_(common, owner.routine_name, first, second);
    Keplr995::cancel();
    const fields::ConstRecord entry(location_record_.data(), location_record_.size());
    // In run mode "1" a blank first location ends the lookup without touching the owner's fields
    // or its record-manager status.
    if (equals(at(common, ca::run_mode.offset), "1") &&
        fields::read(entry, flr::first_location).find_first_not_of(' ') == std::string_view::npos) {
      break;
    }
    std::memcpy(owner.file_location, first, 44);
    owner.record_length->set(fields::read(entry, flr::record_length).to_int64());
    owner.page_size->set(fields::read(entry, flr::page_size).to_int64());
    owner.record_manager_status->set(0);
    break;
  }
  std::memcpy(caller.operation, at(common, ca::saved_lookup_operation.offset), 5);
  std::memcpy(caller.key_number, at(common, ca::saved_lookup_key_number.offset), 4);
  std::memcpy(caller.open_mode, at(common, ca::saved_lookup_open_mode.offset), 3);
}

// Fills the 52-byte block for keplr01_ with 35 bytes starting at the current routine and 17
// spaces, lets the call write straight into the owner's fields, then blanks the block so that
// nothing of this request stays in the common area.
void LocationLookup::default_location(void* common, const LocationFields& owner) {
  char* block = at(common, ca::default_location_block.offset);
  std::memcpy(block, at(common, ca::current_routine.offset), 35);
  std::memset(block + 35, ' ', 17);
  keplr01_(common, owner.routine_name, owner.file_location, owner.record_length->data(),
           owner.page_size->data(), owner.existence_result);
  std::memset(block, ' ', 52);
}

}  // namespace cambio::fx
