// Which process this is, cheaply: a number that changes in a child made by fork(), so that state
// a call finds can be told apart from state the parent left, without a system call on every
// call. The record manager's own child handler (pthread_atfork, added beside any the host has)
// counts it up.
#ifndef CAMBIO_RECMGR_PROCESS_GENERATION_HPP_
#define CAMBIO_RECMGR_PROCESS_GENERATION_HPP_

#include <cstdint>

namespace cambio::recmgr {

std::uint64_t process_generation();

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_PROCESS_GENERATION_HPP_
