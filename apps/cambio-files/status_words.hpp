// The record manager's statuses in words, as docs/recmgr.md names them: the one table every
// message of cambio-files takes its words from. An unknown number reads "unknown status".
#ifndef CAMBIO_APPS_CAMBIO_FILES_STATUS_WORDS_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_STATUS_WORDS_HPP_

#include <string>
#include <string_view>

namespace cambio::files {

std::string_view status_words(int status);

// "file not found (status 12)".
std::string describe_status(int status);

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_STATUS_WORDS_HPP_
