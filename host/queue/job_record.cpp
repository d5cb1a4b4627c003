/*
 * Turns the bytes of a job record into a Job and builds the key such a record is found by. Packed
 * fields go through packed_value, so one with bad bytes is left empty while the rest of the job
 * stays readable. The caller tests is_control_record itself, as decode_job decodes whatever record
 * it is given.
 */
#include "host/queue/job_record.hpp"

#include "host/system/listing_text.hpp"

namespace cambio::host::queue {
namespace {

std::optional<std::int64_t> packed_value(fields::ConstRecord record, fields::Packed field) {
  if (!fields::packed::is_clean(record.field(field.offset, field.width()), field.digits)) {
    return std::nullopt;
  }
  return fields::read(record, field).to_int64();
}

}  // namespace

Job decode_job(std::span<const char> record) {
  const fields::ConstRecord in(record.data(), record.size());
  Job job;
  job.run_mode = fields::read(in, records::job_record::run_mode).front();
  // Read as characters, not as a number, so the leading zeros stay.
  job.number = fields::read(in, fields::as_text(records::job_record::job_number));
  job.title = trimmed_text(fields::read(in, records::job_record::title));
  job.pages = packed_value(in, records::job_record::pages);
  job.lines = packed_value(in, records::job_record::lines);
  job.date = packed_value(in, records::job_record::job_date);
  job.time = packed_value(in, records::job_record::job_time);
  job.audit_code = packed_value(in, records::job_record::audit_code);
  job.user_code = packed_value(in, records::job_record::user_code);
  job.queue_code = fields::read(in, records::job_record::queue_code);
  job.lines_file = trimmed_text(fields::read(in, records::job_record::lines_path));
  job.program = trimmed_text(fields::read(in, records::job_record::program));
  return job;
}

bool is_control_record(std::span<const char> record) {
  const fields::ConstRecord in(record.data(), record.size());
  return fields::read(in, fields::as_text(records::job_record::job_number)) == kControlNumber;
}

// Nothing is padded here, so the number must already have its eight digits: run mode '1' and
// "00000123" give "00100000123", the 11 characters of key 0.
std::string job_key(char run_mode, std::string_view number) {
  std::string key = "00";
  key += run_mode;
  key += number;
  return key;
}

}  // namespace cambio::host::queue
