/*
 * Goes through the listed jobs and purges those dated before the given day, one by one in a single
 * session, stopping at the first failure. A job's records go first and its emptied lines file
 * second, so a failed removal leaves a stray file and not a half-purged job. Jobs purged before a
 * stop stay purged.
 */
#include "apps/cambio/printing/queue_purge.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <string_view>

#include "apps/cambio/counter/session.hpp"
#include "cambio/runtime.h"
#include "host/queue/job_purge.hpp"
#include "host/queue/queue_reader.hpp"
#include "host/system/error_log_line.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::app {
namespace {

namespace q = host::queue;

// The emptied lines file of a purged job removed through the host's REMOVE; the problem, else
// empty.
std::string remove_lines_file(const std::string& lines_path) {
  using Remove = int (*)(void*, void*);
  // Looked up by name at run time; a null answer is reported below as REMOVE having answered
  // "nothing".
  auto* remove = reinterpret_cast<Remove>(rt_resolve("REMOVE"));
  std::string path = lines_path;
  // The path is passed as a field of 44 characters filled with spaces: a path of 20 gets 24 of
  // them.
  path.resize(44, ' ');
  // Two status characters without a terminator, hence the explicit length wherever they are read.
  // They start as "00", so a REMOVE that leaves them alone counts as a success.
  char result[2] = {'0', '0'};
  if (remove != nullptr) remove(path.data(), result);
  if (remove != nullptr && std::string_view(result, 2) == "00") return {};
  return fmt::format("its emptied lines file {} could not be removed (REMOVE answered {})",
                     host::printable(lines_path),
                     remove == nullptr ? "nothing" : std::string(result, 2));
}

}  // namespace

int purge_queue(const std::string& before) {
  const q::JobListing listing = q::list_jobs(nullptr);
  if (listing.outcome == q::Outcome::kNoQueue) {
    fmt::print("0 jobs purged: no report has queued one yet\n");
    return 0;
  }
  if (listing.outcome != q::Outcome::kDone) {
    fmt::print(stderr, "cambio: {}\n", rt::terminal_text(listing.problem));
    return 1;
  }
  // Dates compare as YYYYMMDD numbers: with 20260101, a job of 20251231 goes and one of 20260101
  // stays. std::stoll throws on text that is no number, so the date must be checked before this
  // call.
  const std::int64_t first_kept = std::stoll(before);
  Session session;
  std::size_t purged = 0;
  for (const q::Job& job : listing.jobs) {
    // A job skipped here, undated ones included, counts as kept in the closing line.
    if (!job.date || *job.date >= first_kept) continue;
    const q::JobPurge purge = q::purge_job(session.common(), job);
    if (!purge.done) {
      fmt::print(stderr,
                 "cambio: job {} of run mode {} is not purged: {}; it is kept whole, and {} {} "
                 "purged before it\n",
                 host::printable(job.number), host::printable(std::string(1, job.run_mode)),
                 rt::terminal_text(purge.problem), purged, purged == 1 ? "job was" : "jobs were");
      return 1;
    }
    ++purged;
    fmt::print("purged job {} of run mode {} ({:08})\n", host::printable(job.number),
               host::printable(std::string(1, job.run_mode)), *job.date);
    // The job is already purged and counted here, so a file that stays ends the command with 1
    // while the message still says that the job is gone.
    if (purge.lines_file_there) {
      if (const std::string left = remove_lines_file(job.lines_file); !left.empty()) {
        fmt::print(stderr, "cambio: job {} is purged, but {}\n", host::printable(job.number),
                   rt::terminal_text(left));
        return 1;
      }
    }
  }
  fmt::print("{} {} purged from before {}; {} kept\n", purged, purged == 1 ? "job" : "jobs", before,
             listing.jobs.size() - purged);
  return 0;
}

}  // namespace cambio::app
