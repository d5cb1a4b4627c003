// The movement routines of the host's cash modules: VANTA04, VANTA16, JAMBA90, CRIVA15,
// MOZKA10, GLIRA141, WEMBA02, JAMBA216, YARFA02, VANTA42, LUDGA15 and QOTSA04, one behaviour
// over each routine's own movement file (movement_files.hpp).
//
// (common area, operation of 5, movement record of 279, eight work areas of 256, status of 7,
// key number of 4, open mode of 3). "00002" inserts the movement, "00001" closes the file; the
// status is "0000000" after an insert, the record manager's otherwise, and "0000001" for any
// other operation (files/access_routine.hpp). The work areas are the caller's: they are never
// read or written. The file stays open between calls until a Close or a cancel of the routine.
#include <cstddef>

#include "cambio/runtime.h"
#include "host/cash/movement_files.hpp"
#include "host/files/access_routine.hpp"
#include "runtime/private_data.hpp"

namespace {

namespace mv = cambio::host::movement;

template <std::size_t kIndex>
struct MovementFileData : cambio::host::AccessRoutine {
  MovementFileData()
      : cambio::host::AccessRoutine(mv::kMovementFiles[kIndex], cambio::host::kServesInsert) {}
};

template <std::size_t kIndex>
int serve(void* common, void* operation, void* movement, void* status, void* key_number,
          void* open_mode) {
  static cambio::rt::PrivateData<MovementFileData<kIndex>> data{mv::kMovementFiles[kIndex].routine};
  return data.run([&](cambio::host::AccessRoutine& routine) {
    routine.serve(common, static_cast<const char*>(operation), static_cast<char*>(movement),
                  static_cast<char*>(status), static_cast<const char*>(key_number),
                  static_cast<const char*>(open_mode));
    return 0;
  });
}

}  // namespace

// One exported routine per entry of kMovementFiles, by its index there.
#define CAMBIO_MOVEMENT_ROUTINE(NAME, INDEX)                                                     \
  extern "C" CAMBIO_RT_API int NAME(void* common, void* operation, void* movement, void*, void*, \
                                    void*, void*, void*, void*, void*, void*, void* status,      \
                                    void* key_number, void* open_mode) {                         \
    static_assert(mv::kMovementFiles[INDEX].routine == #NAME);                                   \
    return serve<INDEX>(common, operation, movement, status, key_number, open_mode);             \
  }

CAMBIO_MOVEMENT_ROUTINE(VANTA04, 0)
CAMBIO_MOVEMENT_ROUTINE(VANTA16, 1)
CAMBIO_MOVEMENT_ROUTINE(JAMBA90, 2)
CAMBIO_MOVEMENT_ROUTINE(CRIVA15, 3)
CAMBIO_MOVEMENT_ROUTINE(MOZKA10, 4)
CAMBIO_MOVEMENT_ROUTINE(GLIRA141, 5)
CAMBIO_MOVEMENT_ROUTINE(WEMBA02, 6)
CAMBIO_MOVEMENT_ROUTINE(JAMBA216, 7)
CAMBIO_MOVEMENT_ROUTINE(YARFA02, 8)
CAMBIO_MOVEMENT_ROUTINE(VANTA42, 9)
CAMBIO_MOVEMENT_ROUTINE(LUDGA15, 10)
CAMBIO_MOVEMENT_ROUTINE(QOTSA04, 11)

static_assert(std::size(mv::kMovementFiles) == 12, "one exported routine per movement file");
