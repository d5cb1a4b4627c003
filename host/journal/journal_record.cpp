/*
 * Turns a raw journal record into an Entry and an Entry into a line for a person. The Entry holds
 * copies of its text, so it may outlive the record buffer.
 */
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
  // The view takes kLength bytes without consulting the span's size, so the record must hold at
  // least that many.
  const fields::ConstRecord in(record.data(), kLength);
  auto text = [&](auto field) {
    return std::string(trimmed_text(fields::read(in, fields::as_text(field))));
  };
  Entry entry;
  entry.audit_id = text(records::journal_entry::audit_id);
  entry.target = text(records::journal_entry::journal_target);
  entry.date = text(records::journal_entry::entry_date);
  entry.time = text(records::journal_entry::entry_time);
  entry.kind = text(records::journal_entry::journal_kind);
  entry.sequence = text(records::journal_entry::journal_sequence);
  entry.writer = text(records::journal_entry::journal_writer);
  // Not passed through text(), so trailing spaces stay and the length is that of the field.
  entry.data = fields::read(in, records::journal_entry::data);
  entry.user_code = fields::read(in, records::journal_entry::user_code);
  entry.audit_code = fields::read(in, records::journal_entry::audit_code);
  return entry;
}

std::string describe(const Entry& entry) {
  // A code other than these two is shown as it stands.
  std::string_view kind = entry.kind;
  if (kind == kInserted) kind = "inserted";
  if (kind == kUpdated) kind = "updated";
  // The data is cut to 60 bytes before trimming, so spaces at the cut go too.
  return fmt::format("{} {} {} {} wrote through {} ({}): {}", printable(entry.date),
                     printable(entry.time), printable(entry.sequence), printable(entry.writer),
                     printable(entry.target), printable(kind),
                     printable(trimmed_text(std::string_view(entry.data).substr(0, kShownData))));
}

}  // namespace cambio::host::journal
