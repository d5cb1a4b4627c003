// The movement files of the host's cash modules: each movement routine keeps the movement legs
// it is given in a file of its own, HOST\MOVES\<routine>.DAT, looked up in the file-location
// table under the routine's name. The posting routines choose the routine by the operation's
// routing letter.
//
// Records are movement records of 279 bytes (movement_record.hpp), kept whole. Key 0, with
// duplicates, is made of the fields that identify a leg, ordered so that a teller's movements
// list together, day by day:
//
//   branch (1, 4)  user (16, 8)  business date (8, 8)  box (5, 3)  currency (24, 3)
//   group (27, 3)  operation type (30, 2)  side (32, 1)          -- 32 bytes, positions 1 to 32
//
// Legs with the same key come back in the order they were written.
#ifndef CAMBIO_HOST_CASH_MOVEMENT_FILES_HPP_
#define CAMBIO_HOST_CASH_MOVEMENT_FILES_HPP_

#include <span>
#include <string_view>

#include "cambio/recmgr.h"
#include "host/cash/movement_record.hpp"
#include "host/files/host_file_layout.hpp"

namespace cambio::host::movement {

inline constexpr std::uint16_t kPart = RECMGR_KEY_DUPLICATES | RECMGR_KEY_SEGMENTED;
inline constexpr KeySegment kKey[] = {
    {1, 4, kPart},  {16, 8, kPart}, {8, 8, kPart},  {5, 3, kPart},
    {24, 3, kPart}, {27, 3, kPart}, {30, 2, kPart}, {32, 1, RECMGR_KEY_DUPLICATES}};

constexpr HostFileLayout movement_layout(std::string_view routine, std::string_view path) {
  return {path, kLength, 4096, kKey, nullptr, routine};
}

// Each routine's file; the routine is the layout's routine name.
inline constexpr HostFileLayout kMovementFiles[] = {
    movement_layout("VANTA04", "HOST\\MOVES\\VANTA04.DAT"),
    movement_layout("VANTA16", "HOST\\MOVES\\VANTA16.DAT"),
    movement_layout("JAMBA90", "HOST\\MOVES\\JAMBA90.DAT"),
    movement_layout("CRIVA15", "HOST\\MOVES\\CRIVA15.DAT"),
    movement_layout("MOZKA10", "HOST\\MOVES\\MOZKA10.DAT"),
    movement_layout("GLIRA141", "HOST\\MOVES\\GLIRA141.DAT"),
    movement_layout("WEMBA02", "HOST\\MOVES\\WEMBA02.DAT"),
    movement_layout("JAMBA216", "HOST\\MOVES\\JAMBA216.DAT"),
    movement_layout("YARFA02", "HOST\\MOVES\\YARFA02.DAT"),
    movement_layout("VANTA42", "HOST\\MOVES\\VANTA42.DAT"),
    movement_layout("LUDGA15", "HOST\\MOVES\\LUDGA15.DAT"),
    movement_layout("QOTSA04", "HOST\\MOVES\\QOTSA04.DAT"),
};

}  // namespace cambio::host::movement

#endif  // CAMBIO_HOST_CASH_MOVEMENT_FILES_HPP_
