// The print queue's three files: looked up, made when missing with their key layouts, opened
// and closed.
#include "module/reports/report_output_state.hpp"

namespace cambio::fx {

using namespace report_output_parts;

// The lookup fills fields that the three files share, so location, record length and page size are
// copied into `file` before the next look_up overwrites them.
bool ReportOutput::State::look_up(void* common, QueueFile& file) {
  std::memcpy(routine_name.data(), file.routine_name.data(), routine_name.size());
  // Only a location the table gives counts: a routine without an entry, or with a blank one
  // in normal work, leaves the status as it is here and the set-up stops.
  record_manager_status.bytes[0] = ' ';
  record_manager_status.bytes[1] = ' ';
  lookup.run(common,
             {routine_name.data(), file_location.data(), &record_length, &page_size,
              &record_manager_status, existence_result.data()},
             {own_operation, own_status, own_key_number, own_open_mode});
  // When the table gave nothing the status is still two space bytes, 8224 in either byte order, so
  // this test stops the set-up.
  if (record_manager_status.get() != RECMGR_STATUS_OK) return false;
  std::memcpy(file.path.data(), file_location.data(), kQueuePathLength);
  std::fill(file.path.begin() + kQueuePathLength, file.path.end(), ' ');
  file.size_record(record_length.get());
  file.page_size = page_size;
  return true;
}

// A lookup, open or keyed call that fails returns at once and leaves the later files closed. The
// lines file is opened last, so write_line puts lines into the queue only when the job and index
// records are in place; what was opened before the stop is closed by close_down or release.
void ReportOutput::State::set_up_queue(void* common) {
  if (!look_up(common, lines)) return;
  lines.path.fill(' ');  // named after the job, below

  if (!look_up(common, job)) return;
  exist(job.path.data(), existence_result.data());
  // create_job_file closes the file again, so the open below serves a new and an old job file
  // alike.
  if (!equals(existence_result.data(), "00")) create_job_file(common);

  if (!look_up(common, index)) return;
  exist(index.path.data(), existence_result.data());
  if (!equals(existence_result.data(), "00")) create(common, index, {kIndexFileKeys[0]});

  if (!open_file(common, job, RECMGR_MODE_NORMAL)) return;
  // Needs the job file open; sets job_key and lines.path, which the steps below use.
  if (!take_job_number(common)) return;

  if (!open_file(common, index, RECMGR_MODE_NORMAL)) return;
  const fields::Record index_view = index.view();
  std::fill(index.record.begin(), index.record.end(), ' ');
  fields::write(index_view, index_record::job_key, {job_key.data(), job_key.size()});
  if (text_copy_open) {
    fields::write(index_view, index_record::text_copy_path, {text_path.data(), text_path.size()});
  }
  const std::string_view job_key_text(job_key.data(), job_key.size());
  std::int16_t result = call(common, index, RECMGR_OP_INSERT, index.record.data(),
                             index.data_length, set_key(job_key_text), 0);
  if (result != RECMGR_STATUS_OK) return report(common, kIndexFile, RECMGR_OP_INSERT, result);

  // The job file is left standing on the job record for the close-down.
  result = call(common, job, RECMGR_OP_GET_EQUAL, job.record.data(), job.data_length,
                set_key(job_key_text), 0);
  if (result != RECMGR_STATUS_OK) {
    // The file is not known to stand on the job record, so close_down must not update through it.
    job_record_current = false;
    return report(common, kJobFile, RECMGR_OP_GET_EQUAL, result);
  }

  create(common, lines, {kLinesFileKeys[0]});
  if (!open_file(common, lines, RECMGR_MODE_ACCELERATED)) return;
  const fields::Record line_view = lines.view();
  std::fill(lines.record.begin(), lines.record.end(), ' ');
  fields::write(line_view, line_record::page, 0);
  fields::write(line_view, line_record::line, 0);
  fields::write(line_view, line_record::filler, "0000");
  fields::write(line_view, line_record::control, "00");
  fields::write(line_view, line_record::trailer, "0000");
}

void ReportOutput::State::create_job_file(void* common) {
  namespace jr = job_record;
  if (!create(common, job, {kJobFileKeys[0], kJobFileKeys[1], kJobFileKeys[2], kJobFileKeys[3]})) {
    return;
  }
  if (!open_file(common, job, RECMGR_MODE_NORMAL)) return;
  const fields::Record record = job.view();
  // One control record for each run mode, under the key of "00", mode and eight zeros
  // ("00100000000" for mode 1) that take_job_number asks for. A last number of 0 makes the first
  // job 1, and the mark "001" lets the counting run on, where "000" would restart it.
  for (const char run_mode : {'1', '2'}) {
    std::fill(job.record.begin(), job.record.end(), ' ');
    fields::write(record, jr::prefix, "00");
    fields::write(record, jr::run_mode, std::string_view(&run_mode, 1));
    fields::write(record, jr::job_number, 0);
    fields::write(record, jr::pages, 0);
    fields::write(record, jr::lines, 0);
    fields::write(record, jr::last_job_number, 0);
    fields::write(record, jr::job_time, 0);
    fields::write(record, jr::audit_code, 0);
    fields::write(record, jr::user_code, 0);
    fields::write(record, jr::job_kind, "000");
    fields::write(record, jr::form, "00");
    fields::write(record, jr::restart_mark, "001");
    fields::write(record, jr::trailer, "00000000");
    const std::int16_t result =
        call(common, job, RECMGR_OP_INSERT, job.record.data(), job.data_length,
             set_key({job.record.data(), jr::kKeyLength}), 0);
    if (result != RECMGR_STATUS_OK) {
      report(common, kJobFile, RECMGR_OP_INSERT, result);
      // Leaves the loop rather than the method, so the file is still closed.
      break;
    }
  }
  close_file(common, job);
}

bool ReportOutput::State::create(void* common, QueueFile& file,
                                 std::initializer_list<Segment> keys) {
  std::string description(16 + 16 * keys.size(), ' ');
  const fields::Record block(description.data(), description.size());
  std::int64_t key_count = 0;
  for (const Segment& segment : keys) {
    // A segment with the flag is continued by the next one, so only the last of each key counts.
    // The job file's flags 2, 19, 19, 3 give two keys from four segments, in a block of 16 + 4 *
    // 16 = 80 bytes.
    if ((segment.flags & RECMGR_KEY_SEGMENTED) == 0) ++key_count;
  }
  fields::write(block, fields::Binary16{0}, file.record_length.get());
  fields::write(block, fields::Binary16{2}, file.page_size.get());
  fields::write(block, fields::Binary16{4}, key_count);
  fields::write(block, fields::Binary16{10}, kFileFlags);
  std::size_t at = 16;
  for (const Segment& segment : keys) {
    fields::write(block, fields::Binary16{at}, segment.position);
    fields::write(block, fields::Binary16{at + 2}, segment.length);
    fields::write(block, fields::Binary16{at + 4}, segment.flags);
    at += 16;
  }
  // A length of its own, so that file.data_length keeps the record length for the calls that
  // follow.
  Binary16Field length = binary16(static_cast<std::int64_t>(description.size()));
  const std::int16_t result =
      call(common, file, RECMGR_OP_CREATE, description.data(), length, file.path.data(), 0);
  if (result != RECMGR_STATUS_OK) {
    report(common, file.routine_name, RECMGR_OP_CREATE, result);
    return false;
  }
  return true;
}

bool ReportOutput::State::open_file(void* common, QueueFile& file, std::int16_t mode) {
  // For an open, the path travels in the key buffer and the mode in the key number.
  const std::int16_t result = call(common, file, RECMGR_OP_OPEN, file.record.data(),
                                   file.data_length, file.path.data(), mode);
  if (result != RECMGR_STATUS_OK) {
    report(common, file.routine_name, RECMGR_OP_OPEN, result);
    return false;
  }
  file.open = true;
  return true;
}

void ReportOutput::State::close_file(void* common, QueueFile& file) {
  if (!file.open) return;
  const std::int16_t result = call(common, file, RECMGR_OP_CLOSE, file.record.data(),
                                   file.data_length, file.path.data(), 0);
  if (result != RECMGR_STATUS_OK) report(common, file.routine_name, RECMGR_OP_CLOSE, result);
  // Cleared even when the Close fails, so the file is not closed a second time.
  file.open = false;
}

}  // namespace cambio::fx
