// What the reference host's routines could not do, or would not do, in this process: an operation
// a routine refused (VANTR51, BIXUR03r), a line the ledger did not take (GLIRR04), a voucher that
// could not be closed (GLIRR96), a write a host access routine could not make (a movement, a cash
// balance) and every record-manager failure KEPLR31 showed. Each is said where its routine says
// it as well (the error log, the alert log, the terminal); this record is for the host program
// that called the module, so that it can tell, in the routines' own words, what went wrong during
// a run it marked the beginning of -- without reading a log back.
//
//   const std::uint64_t mark = host::problems_noted();
//   ... call the module ...
//   for (const host::NotedProblem& p : host::problems_noted_since(mark)) ...
//
// The record belongs to the process and holds the last kKeptProblems; a mark older than that
// sees the kept ones only. It may be used from several threads.
#ifndef CAMBIO_HOST_SYSTEM_NOTED_PROBLEMS_HPP_
#define CAMBIO_HOST_SYSTEM_NOTED_PROBLEMS_HPP_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cambio/runtime.h"

namespace cambio::host {

enum class ProblemKind {
  kRefusal,  // the host did not accept the operation: nothing of it was meant to be written
  kFailure,  // something the run was to write was not written
};

struct NotedProblem {
  ProblemKind kind = ProblemKind::kFailure;
  std::string routine;  // "GLIRR04"; the file's host path for a write of an access routine
  std::string text;     // for a person, one line
};

inline constexpr std::size_t kKeptProblems = 64;

// Called by the host's routines.
void note_problem(ProblemKind kind, std::string_view routine, std::string_view text);

// How many problems were noted in this process so far: a mark for problems_noted_since.
CAMBIO_RT_API std::uint64_t problems_noted();

// The problems noted after the mark, oldest first.
CAMBIO_RT_API std::vector<NotedProblem> problems_noted_since(std::uint64_t mark);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_SYSTEM_NOTED_PROBLEMS_HPP_
