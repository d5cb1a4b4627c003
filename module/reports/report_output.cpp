// The report's output: its set-up, its lines into the queue and the text copy, its close-down,
// and the record-manager and error-path calls its jobs share.
#include "module/reports/report_output_state.hpp"

namespace cambio::fx {

using namespace report_output_parts;

ReportOutput::ReportOutput() : state_(std::make_unique<State>()) {}
ReportOutput::~ReportOutput() = default;

void ReportOutput::set_up(void* common) { state_->set_up(common); }

void ReportOutput::write_line(void* common, std::string_view control, std::string_view image) {
  state_->write_line(common, control, image);
}

void ReportOutput::close_down(void* common) { state_->close_down(common); }

void ReportOutput::release() { state_->release(); }

void ReportOutput::State::set_up(void* common) {
  // A run that never reached its close-down gives back what it still holds first, so its text
  // copy and queue files are not written by this run.
  release();
  // release leaves the totals alone, so they are cleared here for the new run.
  total_pages = 0;
  total_lines = 0;
  job_record_current = false;
  text_path.fill(' ');

  const fields::Record area(common, ca::kLength);
  // The text copy comes before the queue because set_up_queue writes text_path into the index
  // record only when the copy is open.
  if (fields::read(area, ca::text_copy_switch) != "N") open_text_copy(common);
  set_up_queue(common);

  // The page geometry does not depend on the queue: a set-up that stopped still pages the
  // report (and its text copy) by the document.
  if (fields::read(area, fields::as_text(ca::document_code)) >= std::string_view("0181")) {
    fields::copy(area, ca::page_length, area, ca::wide_page_length);
    fields::copy(area, ca::page_lines, area, ca::wide_page_lines);
  } else {
    fields::copy(area, ca::page_length, area, ca::narrow_page_length);
    fields::copy(area, ca::page_lines, area, ca::narrow_page_lines);
  }
}

void ReportOutput::State::write_line(void* common, std::string_view control,
                                     std::string_view image) {
  const fields::Record area(common, ca::kLength);
  // The text part: the line image and spaces up to 300.
  std::array<char, kTextPartLength> text_part;
  text_part.fill(' ');
  std::memcpy(text_part.data(), image.data(), std::min(image.size(), kImageLength));
  char control_field[2] = {' ', ' '};
  std::memcpy(control_field, control.data(), std::min<std::size_t>(control.size(), 2));

  // The switch is read for each line, so setting it to "N" during a run stops the copy's lines
  // while the file stays open until the close-down.
  if (text_copy_open && fields::read(area, ca::text_copy_switch) != "N") {
    text_record.fill(' ');
    std::memcpy(text_record.data(), text_part.data(), text_part.size());
    text_file(RT_TEXT_WRITE, text_record.data(), text_record.size());
  }

  if (lines.open) {
    const fields::Record record = lines.view();
    std::int64_t line = fields::read(record, line_record::line).to_int64();
    std::int64_t page = fields::read(record, line_record::page).to_int64();
    if (equals(control_field, "99")) {
      line = 1;
      page += 1;
      total_pages = (total_pages + 1) % 100'000'000;
    } else {
      line += 1;
      if (equals(control_field, "00")) line -= 1;
    }
    fields::write(record, line_record::line, line);
    fields::write(record, line_record::page, page);
    if (fields::read(record, line_record::page).to_int64() != 0) {
      total_lines = (total_lines + 1) % 10'000'000;
      fields::write(record, line_record::control, std::string_view(control_field, 2));
      fields::write(record, line_record::text, {text_part.data(), text_part.size()});
      const std::int16_t result =
          call(common, lines, RECMGR_OP_INSERT, lines.record.data(), lines.data_length,
               set_key({lines.record.data(), line_record::kKeyLength}), 0);
      if (result != RECMGR_STATUS_OK) report(common, kLinesFile, RECMGR_OP_INSERT, result);
    }
  }

  fields::fill(area, ca::report_line_scratch, ' ');
}

void ReportOutput::State::close_down(void* common) {
  // The counts are known only now. The Update relies on the job file still standing on this job's
  // record, which set_up_queue arranged with its last Get; without that record the totals are
  // dropped and the files just closed.
  if (job.open && job_record_current) {
    const fields::Record record = job.view();
    // total_pages runs to eight digits and is cut to seven here: 10000003 is stored as 3.
    fields::write(record, job_record::pages, total_pages % 10'000'000);
    fields::write(record, job_record::lines, total_lines);
    const std::int16_t result = call(common, job, RECMGR_OP_UPDATE, job.record.data(),
                                     job.data_length, set_key({job_key.data(), job_key.size()}), 0);
    if (result != RECMGR_STATUS_OK) report(common, kJobFile, RECMGR_OP_UPDATE, result);
  }
  job_record_current = false;
  close_file(common, job);
  close_file(common, lines);
  close_file(common, index);
  if (text_copy_open) text_file(RT_TEXT_CLOSE, text_record.data(), text_record.size());
  text_copy_open = false;
  total_pages = 0;
  total_lines = 0;
}

// No common area comes in here, so the Close goes through with_arguments with a local status and
// nothing is reported. `open` goes false before the call, so each file is tried once whatever
// comes back. The job record gets no Update with the totals.
void ReportOutput::State::release() {
  for (QueueFile* file : {&job, &lines, &index}) {
    if (!file->open) continue;
    file->open = false;
    char argument[2] = {0, 0};
    Binary16Field code = binary16(RECMGR_OP_CLOSE);
    Binary16Field result;
    Binary16Field key_number = binary16(0);
    record_manager.with_arguments(argument, argument, code.data(), result.data(),
                                  file->position_block.data(), file->record.data(),
                                  file->data_length.data(), file->path.data(), key_number.data());
  }
  job_record_current = false;
  if (text_copy_open) text_file(RT_TEXT_CLOSE, text_record.data(), text_record.size());
  text_copy_open = false;
}

// The status field is shared by the three files: the next call or lookup overwrites it, so callers
// work from the returned value.
std::int16_t ReportOutput::State::call(void* common, QueueFile& file, std::int16_t operation,
                                       char* data, Binary16Field& data_length, char* key_buffer,
                                       std::int16_t key_number) {
  Binary16Field code = binary16(operation);
  Binary16Field number = binary16(key_number);
  record_manager(common, code.data(), record_manager_status.data(), file.position_block.data(),
                 data, data_length.data(), key_buffer, number.data());
  return record_manager_status.get();
}

// `routine` must hold at least eight characters, as the padded "HUSKA01 " does, because the copy
// takes the full size of routine_name. look_up uses the same field and sets it anew each time.
void ReportOutput::State::report(void* common, std::string_view routine, std::int16_t operation,
                                 std::int16_t failure) {
  // The queue's failures are shown under the file's name; KEPLR31 stays loaded.
  std::memcpy(routine_name.data(), routine.data(), routine_name.size());
  Binary16Field code = binary16(operation);
  Binary16Field value = binary16(failure);
  keplr31(common, routine_name.data(), code.data(), value.data());
}

}  // namespace cambio::fx
