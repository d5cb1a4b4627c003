// KEPLA02: the host access routine of the file-location table HOST\FILELOC.DAT.
//
// (common area, operation "00005", file-location record of 174, status of 7, key number
// "0000", open mode "00r"): reads the entry whose key is the routine name in the first 8 bytes
// of the record, and serves the other operations of a host access routine (files/
// access_routine.hpp) alike. "0000000" with the record filled in, "0000004" no entry,
// "0000084" the entry or the table is held by another handle for longer than the routine waits:
// a table another process holds exclusive (85, while it is loaded again, say) is answered as
// locked too, so the module asks again rather than ending the run. A table that is missing is made
// from the configuration on the first call (location_table.hpp). A table that cannot be opened or
// read answers its record-manager status, and the reason goes to stderr as well; the module then
// reports it and ends the run. The table stays open until a cancel of KEPLA02. A routine this
// process gives a location of its own (process_locations.hpp) is answered with it.
#include <fmt/format.h>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "host/files/access_routine.hpp"
#include "host/locations/location_table.hpp"
#include "host/locations/process_locations.hpp"
#include "host/system/record_manager_names.hpp"
#include "runtime/fields/fields.hpp"
#include "runtime/private_data.hpp"

namespace {

namespace fl = cambio::host::file_location;

cambio::rt::PrivateData<cambio::host::AccessRoutineData<fl::kTable>> g_kepla02{"KEPLA02"};

bool is_answer_of_a_usable_table(int status) {
  return status == RECMGR_STATUS_OK || status == RECMGR_STATUS_KEY_NOT_FOUND ||
         status == RECMGR_STATUS_DUPLICATE_KEY || status == RECMGR_STATUS_RECORD_LOCKED;
}

}  // namespace

extern "C" CAMBIO_RT_API int KEPLA02(void* common, void* operation, void* location_record,
                                     void* status, void* key_number, void* open_mode) {
  return g_kepla02.run([&](cambio::host::AccessRoutine& routine) {
    int answer =
        routine.serve(common, static_cast<const char*>(operation),
                      static_cast<char*>(location_record), static_cast<char*>(status),
                      static_cast<const char*>(key_number), static_cast<const char*>(open_mode));
    if (std::string_view(static_cast<const char*>(operation), 5) == "00005") {
      const int given =
          fl::with_process_location({static_cast<char*>(location_record), fl::kLength}, answer);
      if (given != answer) {
        answer = given;
        cambio::fields::write(cambio::fields::Record(status, 7), cambio::fields::Zoned{0, 7},
                              answer);
      }
    }
    if (answer == RECMGR_STATUS_FILE_LOCKED) {
      cambio::fields::write(cambio::fields::Record(status, 7), cambio::fields::Zoned{0, 7},
                            RECMGR_STATUS_RECORD_LOCKED);
    } else if (!is_answer_of_a_usable_table(answer)) {
      const std::string_view name = cambio::host::status_name(answer);
      fmt::print(stderr,
                 "cambio: KEPLA02: the file-location table {} cannot be used: record manager "
                 "status {}{}{}{}\n",
                 fl::kTablePath, answer, name.empty() ? "" : " (", name, name.empty() ? "" : ")");
    }
    return 0;
  });
}
