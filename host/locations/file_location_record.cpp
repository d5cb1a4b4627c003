#include "host/locations/file_location_record.hpp"

namespace cambio::host::file_location {

std::string_view trimmed(std::string_view field) {
  const std::size_t end = field.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : field.substr(0, end + 1);
}

std::string record_of(const Entry& entry) {
  std::string record(kLength, ' ');
  const fields::Record out(record.data(), record.size());
  fields::write(out, kRoutineName, entry.routine);
  fields::write(out, kFirstLocation, entry.first_location);
  fields::write(out, kSecondLocation, entry.second_location);
  fields::write(out, kRecordLength, std::int64_t{entry.record_length});
  fields::write(out, kPageSize, std::int64_t{entry.page_size});
  return record;
}

Entry entry_of(std::span<const char> record) {
  const fields::ConstRecord in(record);
  Entry entry;
  entry.routine = trimmed(fields::read(in, kRoutineName));
  entry.first_location = trimmed(fields::read(in, kFirstLocation));
  entry.second_location = trimmed(fields::read(in, kSecondLocation));
  entry.record_length = static_cast<int>(fields::read(in, kRecordLength).to_int64());
  entry.page_size = static_cast<int>(fields::read(in, kPageSize).to_int64());
  return entry;
}

}  // namespace cambio::host::file_location
