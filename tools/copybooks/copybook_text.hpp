// A COBOL copybook made from a record's layout: one 01 level named after the record, one 05
// level per field with the PIC clause that gives exactly the field's bytes, FILLER where no
// field lies, and each field's offset and width as a comment. Fixed format: comments with '*'
// in column 7, entries from column 8, no line past column 72.
//
//   text, bytes      PIC X(n)
//   zoned            PIC 9(i)V9(d)               (DISPLAY)
//   signed zoned     PIC S9(i)V9(d)              (DISPLAY, the sign in the last digit)
//   packed           PIC S9(i)V9(d) COMP-3       (PIC 9… COMP-3 for the unsigned, sign 0xF)
//   16-bit binary    PIC S9(4) COMP-5            (the machine's byte order: little-endian)
//   32-bit binary    PIC S9(9) COMP-5
#ifndef CAMBIO_TOOLS_COPYBOOKS_COPYBOOK_TEXT_HPP_
#define CAMBIO_TOOLS_COPYBOOKS_COPYBOOK_TEXT_HPP_

#include <string>
#include <string_view>

#include "records/record_layout.hpp"

namespace cambio::copybooks {

// The COBOL name of a field: the prefix, a hyphen, the name in capitals with hyphens.
std::string cobol_name(std::string_view prefix, std::string_view name);

// The name of the record's 01 level: the prefix and the record's name, with "-RECORD" after it
// when a field bears that name already.
std::string record_name(const records::RecordLayout& layout, std::string_view prefix);

// The PIC clause (and usage) that gives a field's bytes.
std::string picture(const records::LayoutField& field);

std::string copybook_text(const records::RecordLayout& layout, std::string_view file,
                          std::string_view prefix);

}  // namespace cambio::copybooks

#endif  // CAMBIO_TOOLS_COPYBOOKS_COPYBOOK_TEXT_HPP_
