// The argument lists the module's calls by name share. Each routine is called with the
// addresses of the caller's fields, in this order.
#ifndef CAMBIO_MODULE_FRAME_ROUTINE_SHAPES_HPP_
#define CAMBIO_MODULE_FRAME_ROUTINE_SHAPES_HPP_

#include "runtime/routine.hpp"

namespace cambio::fx {

// A file routine (an access module of this library or a host file routine): common area,
// operation of 5 zoned digits, the file's record, status of 7 zoned digits, key number of 4,
// open mode of 3.
using FileRoutine = rt::Routine<void*, char*, char*, char*, char*, char*>;

// A file routine that also takes a work area of the caller, after the record.
using FileRoutineWithWorkArea = rt::Routine<void*, char*, char*, char*, char*, char*, char*>;

// A routine of the operations file (ZUVOA02): common area, operation, record, key-2 and key-4
// buffers, status, key number, open mode.
using OperationsFileRoutine = rt::Routine<void*, char*, char*, char*, char*, char*, char*, char*>;

// The file creator ZUVOR01, and the host's Keplr776 it may hand a creation over to: common
// area, requesting routine of 8, routine name of 8, file location of 44, record length and
// page size as 16-bit binary, result of 2 ("00" when the file is there).
using FileCreation = rt::Routine<void*, void*, void*, void*, void*, void*, void*>;

// A posting routine of the exchange movement (ZUVOR04, Zuvor12): common area, operation
// context, exchange movement, currency record, and the caller's exchange amounts or work copy.
using MovementRoutine = rt::Routine<void*, char*, char*, char*, char*>;

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_FRAME_ROUTINE_SHAPES_HPP_
