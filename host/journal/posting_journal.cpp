/*
 * Makes sure the journal exists, then fills in the common-area fields that lead to it.
 */
#include "host/journal/posting_journal.hpp"

#include <cstdint>

#include "cambio/recmgr.h"
#include "host/files/keyed_file.hpp"
#include "host/journal/journal_record.hpp"
#include "records/common_area.hpp"

namespace cambio::host {

int prepare_posting_journal(void* common) {
  KeyedFile file(journal::kFile);
  const int status = file.create(common, -1);
  // With key number -1 an existing file is kept and reported as such, which is as good as a new
  // one. Returning here comes before the first write to the common area.
  if (status != RECMGR_STATUS_OK && status != RECMGR_STATUS_FILE_EXISTS) return status;
  namespace ca = records::common_area;
  const fields::Record area(common, ca::kLength);
  fields::write(area, ca::journal_switch, "1");
  // The path is empty until create has located the file, so this must follow it.
  fields::write(area, ca::journal_path, file.host_path());
  fields::write(area, ca::journal_length, std::int64_t{journal::kLength});
  fields::write(area, ca::journal_key_number, 0);
  return RECMGR_STATUS_OK;
}

}  // namespace cambio::host

extern "C" CAMBIO_RT_API int CAMBIO_HOST_PREPARE_JOURNAL(void* common) {
  return cambio::host::prepare_posting_journal(common);
}
