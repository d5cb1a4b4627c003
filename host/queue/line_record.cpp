/*
 * Decodes one stored print line into its page number, control and text, leaving the page empty
 * when its digits are bad.
 */
#include "host/queue/line_record.hpp"

#include "host/system/listing_text.hpp"

namespace cambio::host::queue {

Line decode_line(std::span<const char> record) {
  const fields::ConstRecord in(record.data(), record.size());
  Line line;
  const std::span<const char> page =
      in.field(records::line_record::page.offset, records::line_record::page.width());
  // Without a page number the line does not start a page by itself: printed_pages keeps it on the
  // current page unless its control is "99".
  if (fields::zoned::is_clean(page, false)) {
    line.page = static_cast<long>(fields::read(in, records::line_record::page).to_int64());
  }
  line.control = fields::read(in, records::line_record::control);
  line.text = trimmed_text(fields::read(in, records::line_record::text));
  return line;
}

}  // namespace cambio::host::queue
