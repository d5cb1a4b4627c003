#include "host/system/noted_problems.hpp"

#include <deque>
#include <mutex>

namespace cambio::host {
namespace {

struct Record {
  std::mutex mutex;
  std::uint64_t noted = 0;
  std::deque<NotedProblem> kept;  // the last ones noted, the newest at the back
};

// Never destroyed: routines note problems until the very end of the process.
Record& record() {
  static auto* the_record = new Record;
  return *the_record;
}

}  // namespace

void note_problem(ProblemKind kind, std::string_view routine, std::string_view text) {
  Record& r = record();
  const std::lock_guard<std::mutex> lock(r.mutex);
  r.kept.push_back({kind, std::string(routine), std::string(text)});
  if (r.kept.size() > kKeptProblems) r.kept.pop_front();
  ++r.noted;
}

std::uint64_t problems_noted() {
  Record& r = record();
  const std::lock_guard<std::mutex> lock(r.mutex);
  return r.noted;
}

std::vector<NotedProblem> problems_noted_since(std::uint64_t mark) {
  Record& r = record();
  const std::lock_guard<std::mutex> lock(r.mutex);
  const std::uint64_t since = r.noted > mark ? r.noted - mark : 0;
  const std::size_t count = since < r.kept.size() ? static_cast<std::size_t>(since) : r.kept.size();
  return {r.kept.end() - static_cast<std::ptrdiff_t>(count), r.kept.end()};
}

}  // namespace cambio::host
