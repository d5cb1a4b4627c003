/*
 * Builds the parameters record over a string of kLength spaces; copies is written as text like the
 * other two fields, with no check here that it is a number.
 */
#include "host/printing/branch_parameters_record.hpp"

namespace cambio::host::branch_parameters {

std::string make(std::string_view branch_code, std::string_view branch_name,
                 std::string_view copies) {
  std::string record(kLength, ' ');
  const fields::Record out(record.data(), record.size());
  fields::write(out, records::branch_parameters::branch_code, branch_code);
  fields::write(out, records::branch_parameters::branch_name, branch_name);
  fields::write(out, records::branch_parameters::copies, copies);
  return record;
}

}  // namespace cambio::host::branch_parameters
