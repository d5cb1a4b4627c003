#include "host/system/error_log_line.hpp"

#include <fmt/format.h>

#include "runtime/clock.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host {
namespace {

// The common-area fields of the prefix.
constexpr fields::Text kBranchCode{24, 4};
constexpr fields::Text kUserCode{165, 8};
constexpr std::size_t kCommonPrefix = kUserCode.offset + kUserCode.length;

}  // namespace

std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) c = '?';
  }
  return out;
}

std::string error_log_prefix(const void* common) {
  char date[8];
  char time[8];
  rt::current_date(date);
  rt::current_time(time);
  std::string user(kUserCode.length, ' ');
  std::string branch(kBranchCode.length, ' ');
  if (common != nullptr) {
    const fields::ConstRecord area(common, kCommonPrefix);
    user = printable(fields::read(area, kUserCode));
    branch = printable(fields::read(area, kBranchCode));
  }
  return fmt::format("{} {} user={} branch={}", std::string_view(date, 8),
                     std::string_view(time, 8), user, branch);
}

}  // namespace cambio::host
