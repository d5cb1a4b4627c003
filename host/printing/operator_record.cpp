/*
 * Builds an operator record over kLength spaces; printer type comes before name, and as both are
 * string views, swapped arguments would still compile.
 */
#include "host/printing/operator_record.hpp"

namespace cambio::host::operators {

std::string make(std::string_view user_code, std::string_view printer_type, std::string_view name) {
  std::string record(kLength, ' ');
  const fields::Record out(record.data(), record.size());
  fields::write(out, records::operator_record::user_code, user_code);
  fields::write(out, records::operator_record::voucher_printer_type, printer_type);
  fields::write(out, records::operator_record::operator_name, name);
  return record;
}

}  // namespace cambio::host::operators
