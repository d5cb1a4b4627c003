#include "host/queue/line_record.hpp"

#include "host/system/listing_text.hpp"

namespace cambio::host::queue {

Line decode_line(std::span<const char> record) {
  const fields::ConstRecord in(record.data(), record.size());
  Line line;
  const std::span<const char> page = in.field(kPage.offset, kPage.width());
  if (fields::zoned::is_clean(page, false)) {
    line.page = static_cast<long>(fields::read(in, kPage).to_int64());
  }
  line.control = fields::read(in, kControl);
  line.text = trimmed_text(fields::read(in, kText));
  return line;
}

}  // namespace cambio::host::queue
