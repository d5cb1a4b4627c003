// The AddressSanitizer options of the record-manager targets, built into them.
//
// LMDB is Debian's library, not built with the sanitizers: a read of freed memory inside it
// (a cursor used after its transaction ended) goes unseen. Freed memory is therefore filled with
// a poison byte, so that such a read finds garbage pointers and crashes where it happens instead
// of working by luck on the stale bytes.
extern "C" const char* __asan_default_options() {
  return "max_free_fill_size=4096:free_fill_byte=190";
}
