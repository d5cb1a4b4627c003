// A record shown field by field (record_fields.hpp), for dump --fields.
//
// As text, a block: "record N, L bytes" -- with the layout's length when the record's differs --
// then a line a field, "  name  value", the values in one column. Raw bytes are shown in hex
// between angle brackets: a field of raw bytes "<hex: 00>", a field whose bytes are not valid
// for its coding with the fault, "<not packed: 40 40 40 40 40>", the bytes past the fields that
// fit with their count, "<3 bytes: 00 00 01>".
//
// As JSON, an object of the record's fields in order, each value a string, numbers included, so
// that decimals stay exact: {"foreign_amount": "1000.00", ...}. Raw bytes are an object,
// {"hex": "00 00 01"}, with the fault when there is one: {"fault": "not packed", "hex": "40 40
// 40 40 40"}; a record whose length differs from the layout's starts with "(length)": "120".
#ifndef CAMBIO_APPS_CAMBIO_FILES_FIELD_REPORT_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_FIELD_REPORT_HPP_

#include <cstdint>
#include <string>

#include "apps/cambio-files/record_fields.hpp"
#include "apps/cambio-files/record_layout.hpp"

namespace cambio::files {

// The block of record number (counting from 1), ending in a line feed.
std::string record_text(std::uint64_t number, const RecordLayout& layout,
                        const ShownRecord& record);

// The object, on one line, without a line feed.
std::string record_json(const ShownRecord& record);

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_FIELD_REPORT_HPP_
