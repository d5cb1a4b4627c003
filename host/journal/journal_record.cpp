#include "host/journal/journal_record.hpp"

#include <fmt/format.h>

#include "host/system/error_log_line.hpp"
#include "host/system/listing_text.hpp"

namespace cambio::host::journal {
namespace {

// The data shown by describe: the record's first bytes.
constexpr std::size_t kShownData = 60;

}  // namespace

Entry decode(std::span<const char> record) {
  const fields::ConstRecord in(record.data(), kLength);
  auto text = [&](auto field) {
    return std::string(trimmed_text(fields::read(in, fields::as_text(field))));
  };
  Entry entry;
  entry.audit_id = text(kAuditId);
  entry.target = text(kTarget);
  entry.date = text(kDate);
  entry.time = text(kTime);
  entry.kind = text(kKind);
  entry.sequence = text(kSequence);
  entry.writer = text(kWriter);
  entry.data = fields::read(in, kData);
  entry.user_code = fields::read(in, kUserCode);
  entry.audit_code = fields::read(in, kAuditCode);
  return entry;
}

std::string describe(const Entry& entry) {
  std::string_view kind = entry.kind;
  if (kind == kInserted) kind = "inserted";
  if (kind == kUpdated) kind = "updated";
  return fmt::format("{} {} {} {} wrote through {} ({}): {}", printable(entry.date),
                     printable(entry.time), printable(entry.sequence), printable(entry.writer),
                     printable(entry.target), printable(kind),
                     printable(trimmed_text(std::string_view(entry.data).substr(0, kShownData))));
}

}  // namespace cambio::host::journal
