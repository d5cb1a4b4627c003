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
  job.run_mode = fields::read(in, kRunMode).front();
  job.number = fields::read(in, fields::as_text(kJobNumber));
  job.title = trimmed_text(fields::read(in, kTitle));
  job.pages = packed_value(in, kPages);
  job.lines = packed_value(in, kLines);
  job.date = packed_value(in, kDate);
  job.time = packed_value(in, kTime);
  job.audit_code = packed_value(in, kAuditCode);
  job.user_code = packed_value(in, kUserCode);
  job.queue_code = fields::read(in, kQueueCode);
  job.lines_file = trimmed_text(fields::read(in, kLinesFile));
  job.program = trimmed_text(fields::read(in, kProgram));
  return job;
}

bool is_control_record(std::span<const char> record) {
  const fields::ConstRecord in(record.data(), record.size());
  return fields::read(in, fields::as_text(kJobNumber)) == kControlNumber;
}

std::string job_key(char run_mode, std::string_view number) {
  std::string key = "00";
  key += run_mode;
  key += number;
  return key;
}

}  // namespace cambio::host::queue
