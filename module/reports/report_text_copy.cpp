// The report's text copy: its folder and name below the operator's folder, and the
// line-sequential file handler it is written through.
#include "module/reports/report_output_state.hpp"

namespace cambio::fx {

using namespace report_output_parts;

void ReportOutput::State::open_text_copy(void* common) {
  const fields::ConstRecord area(common, ca::kLength);
  // The operator's folder: drive, \QUEN\TEXTOS\ and the user code (positions 1-23).
  text_path.fill(' ');
  std::string folder(fields::read(area, ca::text_drive));
  folder += ":\\QUEN\\TEXTOS\\";
  folder += fields::read(area, fields::as_text(ca::user_code));
  std::memcpy(text_path.data(), folder.data(), folder.size());
  create_dir(text_path.data());

  // The name: "\" and the start of audit-text (positions 24-85).
  text_path[kNameStart - 2] = '\\';
  std::memcpy(text_path.data() + kNameStart - 1, area.data() + ca::audit_text.offset, kNameLength);

  // Words joined by "_" where one space stands between them; no character that would take the
  // name out of the operator's folder (".", "/", "\", ":") is left in the name.
  const auto at = [this](std::size_t position) -> char& { return text_path[position - 1]; };
  for (std::size_t k = 1; k <= kNameEnd; ++k) {
    if (k <= kWordJoinEnd && at(k) == ' ' && at(k + 1) != ' ' && at(k + 2) != ' ') at(k) = '_';
    if (at(k) == '.' || at(k) == '/') at(k) = '_';
    if (k >= kNameStart && (at(k) == '\\' || at(k) == ':')) at(k) = '_';
  }

  // The date-and-time suffix goes over the first three spaces in a row.
  char date[8];
  char time[8];
  rt::current_date(date);
  rt::current_time(time);
  std::string suffix = "_";
  suffix.append(date + 6, 2).append("_").append(date + 4, 2).append("_").append(date, 4);
  suffix.append("_").append(time, 2).append("_").append(time + 2, 2);
  suffix.append("_").append(time + 4, 2).append("_").append(time + 6, 2).append("   ");
  for (std::size_t k = 1; k <= kSuffixSearchEnd; ++k) {
    if (at(k) == ' ' && at(k + 1) == ' ' && at(k + 2) == ' ') {
      std::memcpy(&at(k), suffix.data(), suffix.size());
      break;
    }
  }

  // The name ends at the first space; the path itself is kept as it is opened.
  std::fill(std::find(text_path.begin(), text_path.end(), ' '), text_path.end(), ' ');
  text_copy_open = text_file(RT_TEXT_OPEN_OUTPUT, text_path.data(), text_path.size()) == 0;
}

int ReportOutput::State::text_file(std::int16_t function, char* buffer, std::size_t length) {
  Binary16Field code = binary16(function);
  Binary16Field size = binary16(static_cast<std::int64_t>(length));
  Binary16Field result;
  text_file_handler(code.data(), text_handle.data(), buffer, size.data(), result.data());
  return result.get();
}

}  // namespace cambio::fx
