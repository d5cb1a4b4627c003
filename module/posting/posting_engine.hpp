// The posting engine of the purchase and sale routines ZUVOR02 and ZUVOR03: one operation at
// the counter is accepted by the host, recorded in the operations file (or, for a reversal,
// the stored operation is marked reversed), journaled, posted to accounting line by line and
// handed to the movement posting ZUVOR04.
//
// Parameters: common area, operation-context, exchange-movement, currency-record,
// accounting-rate-record (GLIRA16's buffer), account-file buffer (ZUVOA01's, only closed),
// exchange-amounts (read at entry, the working copy written back at the end), rate-record.
// Every path ends with the closes of ZUVOA01, ZUVOA02, ZUVOA04 and GLIRA16 and the frame exit;
// nothing after a failing step runs. The routine keeps between calls whether it opened the
// posting journal (it never closes it), its error-location, the last posting line and the work
// areas of the accounting routines.
#ifndef CAMBIO_MODULE_POSTING_POSTING_ENGINE_HPP_
#define CAMBIO_MODULE_POSTING_POSTING_ENGINE_HPP_

#include <array>
#include <string_view>

#include "module/frame/library_load.hpp"
#include "module/frame/routine_shapes.hpp"
#include "module/frame/usage_trace.hpp"
#include "module/posting/accounting_records.hpp"
#include "module/posting/accounting_routine.hpp"
#include "module/posting/posting_journal.hpp"
#include "module/posting/posting_kind.hpp"
#include "records/account_configuration.hpp"
#include "records/exchange_amounts.hpp"
#include "records/posting_line.hpp"

namespace cambio::fx {

struct PostingCall {
  void* common;
  char* context;
  char* movement;
  char* currency;
  char* accounting_rate_record;
  char* account_file_buffer;
  char* exchange_amounts;
  char* rate_record;
};

class PostingEngine {
 public:
  explicit PostingEngine(const PostingKind& kind);

  int call(const PostingCall& call);

 private:
  enum class Layout { kOne, kTwo };
  struct LineValues;

  bool accepted_by_host(const PostingCall& call);
  Layout read_accounting_layout(const PostingCall& call);
  bool mark_reversal(const PostingCall& call);
  // Whether the values the posting derives from the working copy (the rate when none was given,
  // the difference against the accounting rate) fit their fields; raises error-flag when not.
  bool amounts_fit(const PostingCall& call);
  void rewrite_working_copy(const PostingCall& call);
  bool insert_operation(const PostingCall& call);
  bool post_accounting_lines(const PostingCall& call, Layout layout);
  bool read_accounts(const PostingCall& call, Layout layout);
  void post_layout_lines(const PostingCall& call, Layout layout);
  void post_line(const PostingCall& call, const LineValues& line);
  void post_difference_line(const PostingCall& call, const LineValues& base);
  void prepare_accounting_call(const PostingCall& call);
  void call_accounting(AccountingRoutine& routine, const PostingCall& call);
  void close_files(const PostingCall& call);
  void journal(const PostingCall& call, std::string_view kind);
  int access_operations(const PostingCall& call, std::string_view operation,
                        std::string_view key_number);
  void set_fields(std::string_view operation, std::string_view key_number,
                  std::string_view open_mode);
  bool is_own_type() const;
  void set_current_routine(void* common) const;

  const PostingKind& kind_;
  UsageTrace trace_;
  char operation_[5] = {'0', '0', '0', '0', '0'};
  char status_[7] = {'0', '0', '0', '0', '0', '0', '0'};
  char key_number_[4] = {'0', '0', '0', '0'};
  char open_mode_[3] = {'0', '0', '0'};
  std::array<char, records::exchange_amounts::kLength> working_copy_;
  std::array<char, records::exchange_amounts::kKey2Length> key_2_buffer_;
  std::array<char, records::exchange_amounts::kKey4Length> key_4_buffer_;
  std::array<char, accounting_configuration::kBufferLength> accounting_configuration_;
  std::array<char, records::account_configuration::kLength> account_configuration_;
  std::array<char, records::posting_line::kLength> posting_line_;
  char posting_time_[8];  // the time of the last line that took the clock
  // The accounting routines' arguments that belong to this routine.
  AccountingWorkAreas accounting_areas_;
  char error_location_[8];
  char saved_posting_text_[57];
  std::string_view operation_type_;  // of the call in progress

  PostingJournal journal_;
  LibraryLoad load_;
  rt::Routine<void*, char*, char*> vantr51_{"VANTR51"};  // common area, context, movement
  FileRoutine glira133_{"GLIRA133"};
  rt::Routine<void*, char*> bixur03r_{"BIXUR03r"};  // common area, context
  OperationsFileRoutine zuvoa02_{"ZUVOA02"};
  FileRoutine zuvoa04_{"ZUVOA04"};
  FileRoutine zuvoa08_{"ZUVOA08"};
  FileRoutine zuvoa01_{"ZUVOA01"};
  FileRoutine glira16_{"GLIRA16"};
  rt::Routine<char*, char*> keplr999_{"KEPLR999"};  // routing letter, error location
  AccountingRoutine glirr04_{"GLIRR04"};
  AccountingRoutine glirr96_{"GLIRR96"};
  MovementRoutine zuvor04_{"ZUVOR04"};
};

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_POSTING_POSTING_ENGINE_HPP_
