/*
 * Converts between the space-padded record and the Entry that the host's code handles. record_of
 * lays an entry's five fields over a record of spaces, and entry_of reads the same five back and
 * trims the texts.
 */
#include "host/locations/file_location_record.hpp"

namespace cambio::host::file_location {

std::string_view trimmed(std::string_view field) {
  // Spaces count as padding only at the end, so "AB  " gives "AB" and " AB" stays whole. The
  // result views the caller's characters and must not outlive them.
  const std::size_t end = field.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : field.substr(0, end + 1);
}

std::string record_of(const Entry& entry) {
  // Bytes that no field write touches stay spaces.
  std::string record(kLength, ' ');
  const fields::Record out(record.data(), record.size());
  fields::write(out, records::file_location::routine_name, entry.routine);
  fields::write(out, records::file_location::first_location, entry.first_location);
  fields::write(out, records::file_location::second_location, entry.second_location);
  fields::write(out, records::file_location::record_length, std::int64_t{entry.record_length});
  fields::write(out, records::file_location::page_size, std::int64_t{entry.page_size});
  return record;
}

Entry entry_of(std::span<const char> record) {
  const fields::ConstRecord in(record);
  Entry entry;
  entry.routine = trimmed(fields::read(in, records::file_location::routine_name));
  entry.first_location = trimmed(fields::read(in, records::file_location::first_location));
  entry.second_location = trimmed(fields::read(in, records::file_location::second_location));
  entry.record_length =
      static_cast<int>(fields::read(in, records::file_location::record_length).to_int64());
  entry.page_size =
      static_cast<int>(fields::read(in, records::file_location::page_size).to_int64());
  return entry;
}

}  // namespace cambio::host::file_location
