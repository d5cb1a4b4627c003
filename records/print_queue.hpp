// The print queue's three files, as the position report writes them and the host reads them back
// (`cambio queue`): the job file (one control record per run mode, job number 0, keeping the last
// number given; one job record per job), the lines file of a job (one record per printed line)
// and the index file (one record per job, pointing at its text copy). Packed fields are unsigned
// (sign half-byte F). Described here once for the module and the host; the files' key layouts
// and default paths are their owners'.
#ifndef CAMBIO_RECORDS_PRINT_QUEUE_HPP_
#define CAMBIO_RECORDS_PRINT_QUEUE_HPP_

#include <cstddef>

#include "runtime/fields/fields.hpp"
#include "runtime/fields/layout_check.hpp"

namespace cambio::records {

using fields::Packed;
using fields::PackedSign;
using fields::Text;
using fields::Zoned;

// The job file: one control record per run mode (job number 0) and one job record per job.
namespace job_record {
inline constexpr std::size_t kLength = 208;
inline constexpr std::size_t kKeyLength = 11;
inline constexpr Text prefix{0, 2};
inline constexpr Text run_mode{2, 1};
inline constexpr Zoned job_number{3, 8};
inline constexpr Text title{11, 100};  // the run's audit text, in the host's code page
inline constexpr Packed pages{111, 7, 0, PackedSign::kUnsigned};
inline constexpr Packed lines{115, 8, 0, PackedSign::kUnsigned};
// The control record keeps the last job number given here, the job record its date.
inline constexpr Packed last_job_number{120, 8, 0, PackedSign::kUnsigned};
inline constexpr Packed job_date{120, 8, 0, PackedSign::kUnsigned};
inline constexpr Packed job_time{125, 4, 0, PackedSign::kUnsigned};
inline constexpr Packed audit_code{128, 8, 0, PackedSign::kUnsigned};
inline constexpr Packed user_code{133, 8, 0, PackedSign::kUnsigned};
inline constexpr Text job_kind{138, 3};  // "101"
inline constexpr Text queue_code{141, 4};
inline constexpr Text lines_path{145, 42};
inline constexpr Text form{187, 2};  // "15"
// The control record's restart mark ("000": the numbering starts again at 1); the job
// record's line width.
inline constexpr Text restart_mark{189, 3};
inline constexpr Text line_width{189, 3};  // "181"
inline constexpr Text program{192, 8};     // the program that printed the job, "ZUVOT02 "
inline constexpr Text trailer{200, 8};
static_assert(fields::tiles(kLength, prefix, run_mode, job_number, title, pages, lines, job_date,
                            job_time, audit_code, user_code, job_kind, queue_code, lines_path, form,
                            line_width, program, trailer));
}  // namespace job_record

// The lines file of a job: one record per printed line.
namespace line_record {
inline constexpr std::size_t kLength = 318;
inline constexpr std::size_t kKeyLength = 12;
inline constexpr Zoned page{0, 6};
inline constexpr Zoned line{6, 2};  // 01 for the line that begins a page, one more after
inline constexpr Text filler{8, 4};
// "99" begins a new page; "01", "02", "03" advance one, two or three lines first.
inline constexpr Text control{12, 2};
inline constexpr Text text{14, 300};
inline constexpr Text trailer{314, 4};
static_assert(fields::tiles(kLength, page, line, filler, control, text, trailer));
}  // namespace line_record

// The index file: one record per job, pointing at its text copy.
namespace index_record {
inline constexpr std::size_t kLength = 96;
inline constexpr Text job_key{0, 11};
inline constexpr Text text_copy_path{11, 85};
static_assert(fields::tiles(kLength, job_key, text_copy_path));
}  // namespace index_record

}  // namespace cambio::records

#endif  // CAMBIO_RECORDS_PRINT_QUEUE_HPP_
