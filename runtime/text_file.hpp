// Line-sequential output files for the module (RT_TEXT_FILE).
//
// The caller owns a handle area of RT_TEXT_HANDLE_SIZE bytes; the run-time writes into it a
// mark, a handle number and a check value, and keeps the open file in its own table. A handle
// area it did not fill, or one whose file was closed, is answered RT_TEXT_NOT_OPEN: a bad area
// is never taken for a pointer. Each record becomes one line: its trailing spaces are dropped
// and a line feed ends it. Lines are buffered and reach the file at the latest on close or at
// the end of the process.
#ifndef CAMBIO_RUNTIME_TEXT_FILE_HPP_
#define CAMBIO_RUNTIME_TEXT_FILE_HPP_

#include <cstddef>
#include <string_view>

#include "cambio/runtime.h"

namespace cambio::rt {

int text_open_output(char* handle, std::string_view host_path);
int text_write(char* handle, std::string_view record);
int text_close(char* handle);

// Number of text files open now (tools and tests look at it).
CAMBIO_RT_API std::size_t open_text_file_count();

}  // namespace cambio::rt

#endif  // CAMBIO_RUNTIME_TEXT_FILE_HPP_
