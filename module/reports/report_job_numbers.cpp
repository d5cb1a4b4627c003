// The job numbers of the print queue: the next number from the run mode's control record, the
// job's lines file named after it, and its job record.
#include "module/reports/report_output_state.hpp"

namespace cambio::fx {

using namespace report_output_parts;

// Tries of a control-record Update that another run changed in between.
constexpr int kChangedTries = 100;

bool ReportOutput::State::take_job_number(void* common) {
  const fields::ConstRecord area(common, ca::kLength);
  const fields::Record record = job.view();
  std::int64_t first_taken = -1;
  int changed_tries = 0;
  RetryPause pause;
  for (;;) {
    // The control record of the run mode holds the last number given.
    std::string control_key = "00";
    control_key += fields::read(area, ca::run_mode);
    control_key += "00000000";
    std::int16_t result;
    for (;;) {
      result = call(common, job, RECMGR_OP_GET_EQUAL, job.record.data(), job.data_length,
                    set_key(control_key), 0);
      if (result != RECMGR_STATUS_RECORD_LOCKED) break;
      pause();
    }
    pause.reset();
    if (result != RECMGR_STATUS_OK) {
      report(common, kJobFile, RECMGR_OP_GET_EQUAL, result);
      return false;
    }
    std::int64_t number =
        (fields::read(record, job_record::last_job_number).to_int64() + 1) % kJobNumbers;
    if (fields::read(record, job_record::restart_mark) == "000") {
      // The restart is taken once: the mark goes back to "001" with the new number, so a job 1
      // already there makes the next round take 2, not 1 again.
      number = 1;
      fields::write(record, job_record::restart_mark, "001");
    }
    if (number == first_taken) {
      // Every number is taken: nothing is left to give.
      report(common, kJobFile, RECMGR_OP_INSERT, RECMGR_STATUS_DUPLICATE_KEY);
      return false;
    }
    if (first_taken < 0) first_taken = number;
    fields::write(record, job_record::last_job_number, number);
    result = call(common, job, RECMGR_OP_UPDATE, job.record.data(), job.data_length,
                  set_key(control_key), 0);
    if (result == RECMGR_STATUS_RECORD_CHANGED && ++changed_tries <= kChangedTries) {
      // Another run took a number since the control record was read: read it again and take
      // the next, as when the job's Insert meets a number taken meanwhile. (A control record
      // that answers 80 every time is reported after kChangedTries.)
      if (number == first_taken) first_taken = -1;
      continue;
    }
    if (result != RECMGR_STATUS_OK) {
      report(common, kJobFile, RECMGR_OP_UPDATE, result);
      return false;
    }
    result = call(common, job, RECMGR_OP_UNLOCK, job.record.data(), job.data_length,
                  set_key(control_key), 0);
    if (result != RECMGR_STATUS_OK) {
      report(common, kJobFile, RECMGR_OP_UNLOCK, result);
      return false;
    }

    char job_number[8];
    fields::write(fields::Record(job_number, 8), Zoned{0, 8}, number);
    if (!derive_lines_path(job_number, fields::read(area, ca::run_mode)[0])) return false;

    build_job_record(common, job_number);
    std::memcpy(job_key.data(), job.record.data(), job_key.size());
    result = call(common, job, RECMGR_OP_INSERT, job.record.data(), job.data_length,
                  set_key({job_key.data(), job_key.size()}), 0);
    if (result == RECMGR_STATUS_DUPLICATE_KEY) continue;  // taken meanwhile: the next one
    if (result != RECMGR_STATUS_OK) {
      report(common, kJobFile, RECMGR_OP_INSERT, result);
      return false;
    }
    job_record_current = true;
    return true;
  }
}

bool ReportOutput::State::derive_lines_path(const char* job_number, char run_mode) {
  // The job's lines file lies beside the job file, named by the job number, a point and the
  // run mode: X:\QUEUE\HUSKA01.DAT gives X:\QUEUE\00000123.1 for job 123 of normal work.
  std::string name(job_number, 8);
  name += '.';
  name += run_mode;
  std::array<char, kPathLength> derived;
  derived.fill(' ');
  constexpr std::size_t kLastStart = 30;
  for (std::size_t k = 0; k < kLastStart; ++k) {
    if (std::string_view(job.path.data() + k, kJobFileName.size()) == kJobFileName) {
      std::size_t at = k;
      for (char c : name) {
        if (c != ' ') derived[at++] = c;
      }
      lines.path = derived;
      return true;
    }
    derived[k] = job.path[k];
  }
  return false;
}

void ReportOutput::State::build_job_record(void* common, const char* job_number) {
  namespace jr = job_record;
  const fields::ConstRecord area(common, ca::kLength);
  const fields::Record record = job.view();
  char date[8];
  char time[8];
  rt::current_date(date);
  rt::current_time(time);
  std::fill(job.record.begin(), job.record.end(), ' ');
  fields::write(record, jr::prefix, "00");
  fields::copy(record, jr::run_mode, area, ca::run_mode);
  fields::write(record, jr::job_number, zoned_value(job_number, 8));
  fields::copy(record, jr::title, area, ca::audit_text);
  fields::write(record, jr::pages, 0);
  fields::write(record, jr::lines, 0);
  fields::write(record, jr::job_date, zoned_value(date, 8));
  fields::write(record, jr::job_time, zoned_value(time, 4));
  fields::write(record, jr::audit_code, fields::read(area, ca::audit_code));
  fields::write(record, jr::user_code, fields::read(area, ca::user_code));
  fields::write(record, jr::job_kind, "101");
  fields::copy(record, jr::queue_code, area, ca::queue_code);
  fields::write(record, jr::lines_path, {lines.path.data(), kQueuePathLength});
  fields::write(record, jr::form, "15");
  fields::write(record, jr::line_width, "181");
  fields::write(record, jr::program, "ZUVOT02 ");
  fields::write(record, jr::trailer, "00000000");
}

}  // namespace cambio::fx
