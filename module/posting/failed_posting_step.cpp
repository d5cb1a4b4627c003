#include "module/posting/failed_posting_step.hpp"

#include "module/frame/error_path.hpp"
#include "records/common_area.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::fx {

void fail_posting_step(Keplr31& keplr31, void* common, char* label_field, std::string_view label,
                       std::int16_t operation, std::int16_t status) {
  // Raised before the report, so that the flag is up whatever KEPLR31 does.
  fields::write(fields::Record(common, records::common_area::kLength),
                records::common_area::error_flag, "1");
  report_record_manager_failure(keplr31, common, label_field, label, operation, status);
}

}  // namespace cambio::fx
