/*
 * Builds the note record in a string of kLength spaces; the fields are written through a view of
 * that same string.
 */
#include "host/printing/branch_note_record.hpp"

namespace cambio::host::branch_note {

std::string make(std::string_view branch_code, std::string_view note) {
  std::string record(kLength, ' ');
  const fields::Record out(record.data(), record.size());
  fields::write(out, records::branch_note::branch_code, branch_code);
  fields::write(out, records::branch_note::note, note);
  return record;
}

}  // namespace cambio::host::branch_note
