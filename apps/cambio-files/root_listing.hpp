// The record files of the current data root, as the record manager lists them
// (recmgr_list_files in cambio/recmgr.h): host paths, sorted. A root that cannot be listed is
// thrown as a Failure that names it and the status.
#ifndef CAMBIO_APPS_CAMBIO_FILES_ROOT_LISTING_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_ROOT_LISTING_HPP_

#include <string>
#include <vector>

namespace cambio::files {

std::vector<std::string> record_files_of_root();

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_ROOT_LISTING_HPP_
