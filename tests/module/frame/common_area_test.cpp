// The common-area fields lie where the host puts them: inside the area and apart from each
// other, so a field written by one part never overwrites another.
#include "records/common_area.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace ca = cambio::records::common_area;

// One field as a stretch of bytes from offset up to, but not including, offset + width. The name
// serves the failure messages alone.
struct Span {
  const char* name;
  std::size_t offset, width;
};

// Collects the place of each listed field from its descriptor, sorts the places and checks them
// against the end of the area and against their neighbours. The list is written by hand, so a
// field added to the common area is checked once it is added here too.
TEST(CommonAreaTest, FieldsLieInsideTheAreaWithoutOverlapping) {
// The field's own name becomes the text for the messages, and offset and width come from the
// descriptor, so no figure of the layout is repeated in the test.
#define CAMBIO_SPAN(field) Span{#field, ca::field.offset, ca::field.width()}
  std::vector<Span> spans = {
      CAMBIO_SPAN(saved_operation),
      CAMBIO_SPAN(station_id),
      CAMBIO_SPAN(branch_code),
      CAMBIO_SPAN(business_date),
      CAMBIO_SPAN(run_mode),
      CAMBIO_SPAN(user_code),
      CAMBIO_SPAN(audit_code),
      CAMBIO_SPAN(institution_ruc),
      CAMBIO_SPAN(posting_context),
      CAMBIO_SPAN(institution_name),
      CAMBIO_SPAN(audit_text),
      CAMBIO_SPAN(queue_code),
      CAMBIO_SPAN(run_description),
      CAMBIO_SPAN(invoking_routine),
      CAMBIO_SPAN(text_drive),
      CAMBIO_SPAN(page_length),
      CAMBIO_SPAN(page_lines),
      CAMBIO_SPAN(wide_page_length),
      CAMBIO_SPAN(wide_page_lines),
      CAMBIO_SPAN(narrow_page_length),
      CAMBIO_SPAN(narrow_page_lines),
      CAMBIO_SPAN(document_code),
      CAMBIO_SPAN(voucher_printer_type),
      CAMBIO_SPAN(box_code),
      CAMBIO_SPAN(current_routine),
      CAMBIO_SPAN(local_currency_symbol),
      CAMBIO_SPAN(local_currency_name),
      CAMBIO_SPAN(posting_text),
      CAMBIO_SPAN(record_manager_arg_9),
      CAMBIO_SPAN(record_manager_arg_8),
      CAMBIO_SPAN(journal_switch),
      CAMBIO_SPAN(host_caller_name),
      CAMBIO_SPAN(host_counter),
      CAMBIO_SPAN(error_flag),
      CAMBIO_SPAN(journal_path),
      CAMBIO_SPAN(journal_key_number),
      CAMBIO_SPAN(journal_length),
      CAMBIO_SPAN(journal_position_block),
      CAMBIO_SPAN(report_line_scratch),
      CAMBIO_SPAN(transfer_mode),
      CAMBIO_SPAN(upcase_length),
      CAMBIO_SPAN(upcase_result),
      CAMBIO_SPAN(fatal_report_flag),
      CAMBIO_SPAN(transfer_file_path),
      CAMBIO_SPAN(text_copy_switch),
      CAMBIO_SPAN(open_buffer),
      CAMBIO_SPAN(audit_id),
      CAMBIO_SPAN(create_delegate_flag),
      CAMBIO_SPAN(saved_lookup_operation),
      CAMBIO_SPAN(saved_lookup_key_number),
      CAMBIO_SPAN(saved_lookup_open_mode),
      CAMBIO_SPAN(default_location_block),
  };
#undef CAMBIO_SPAN
  // Sorting makes one pass enough: if each field ends at or before the start of the next, no two
  // fields further apart can overlap either. The list itself can then stay in any order.
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.offset < b.offset; });
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // A field may end exactly at the end of the area. The check does not stop the test, so one run
    // names all offending fields.
    EXPECT_LE(spans[i].offset + spans[i].width, ca::kLength) << spans[i].name;
    // The last field has no neighbour to compare with. Touching is allowed: a field at offset 10
    // with width 4 ends at 14, and the next may start at 14 but not at 13.
    if (i + 1 < spans.size()) {
      EXPECT_LE(spans[i].offset + spans[i].width, spans[i + 1].offset)
          << spans[i].name << " runs into " << spans[i + 1].name;
    }
  }
}

}  // namespace
