// Keplr776: the host's side of delegated file creation. With the common area's
// create-delegate-flag "S" the module's file creator ZUVOR01 first offers each file it is about
// to create here, and creates it itself unless the answer is "00".
//
// (common area, requester of 8, routine name of 8, file path of 44, record length and page size
// as 16-bit binaries, result of 2). The reference host creates no files of the module: the key
// layouts are the module's, and its creator has them. It answers "01", not taken here, and
// changes nothing else, so the creator goes on and creates the file with the right layout.
#include <cstring>

#include "cambio/runtime.h"

extern "C" CAMBIO_RT_API int KEPLR776(void* /*common*/, void* /*requester*/, void* /*routine_name*/,
                                      void* /*file_path*/, void* /*record_length*/,
                                      void* /*page_size*/, void* result) {
  std::memcpy(result, "01", 2);
  return 0;
}
