// A host file opened through the record manager (RECMGR, called by name), for the reference
// host's own routines.
//
// The file is opened in the mode asked for and stays open until close() or the object goes (its
// destructor closes it). A routine that keeps a KeyedFile in its private data closes it when it
// is cancelled and forgets it at the end of the process, when the record manager may be gone
// already (AccessRoutine does both). A file that is missing when open() is asked for is made first:
// by the layout's make_missing when it has one, else created empty with the layout's file
// specification (Create with key number -1, so a file that another process made meanwhile is
// kept), and then opened. Opening in another mode than the one the file is open in closes it
// and opens it again.
//
// Every operation answers the record-manager status; an operation on a file that is not open
// answers 3. A record locked by another handle, a writer that could not get in (84) and a file
// another process holds exclusive (85) are tried again after a short pause that grows while it
// lasts (retry_pause.hpp) before the status is answered. A file whose storage asks to be opened
// again (3006) is opened again and the operation tried once more. Records are exactly the
// layout's record length; another length answers 22 and nothing is read or written. A failed
// read leaves the caller's record as it was.
//
// Where the file lives is settled once, by the first open or create: the layout's host path, or
// for a layout with a routine name the location the file-location table gives under it
// (locations/file_lookup.hpp); a table that cannot be read answers its status then, and the
// next open asks again.
//
// common is the caller's common area, for arg 8 and arg 9 of the record manager; nullptr when
// there is none. It is used during the call only. The layout is kept by reference: a constant,
// or storage that outlives the KeyedFile.
#ifndef CAMBIO_HOST_FILES_KEYED_FILE_HPP_
#define CAMBIO_HOST_FILES_KEYED_FILE_HPP_

#include <array>
#include <span>
#include <string>

#include "cambio/recmgr.h"
#include "host/files/host_file_layout.hpp"
#include "host/files/record_manager_call.hpp"

namespace cambio::host {

class KeyedFile {
 public:
  explicit KeyedFile(const HostFileLayout& layout) : layout_(layout) {}
  ~KeyedFile();
  KeyedFile(const KeyedFile&) = delete;
  KeyedFile& operator=(const KeyedFile&) = delete;

  const HostFileLayout& layout() const { return layout_; }
  bool is_open() const { return open_; }
  // The host path of the file; empty until the first open or create has found it.
  const std::string& host_path() const { return path_; }

  // Opens the file (mode: RECMGR_MODE_*), making it first when it is missing.
  int open(void* common, int mode = RECMGR_MODE_NORMAL);
  // Opens the file as it is: 12 when it is missing, and nothing is made.
  int open_existing(void* common, int mode = RECMGR_MODE_NORMAL);
  // Creates the file empty with the layout (key_number 0 replaces a file that is there, -1 keeps
  // it and answers 59). The file is not opened.
  int create(void* common, int key_number = 0);
  // Closes the file; 0 also when it was not open.
  int close(void* common);
  // Lets go of the handle without a word to the record manager, for the end of the process: the
  // operating system takes the file back.
  void forget() { open_ = false; }

  // The record whose key `key` equals the key value in `record` (the key's segments there),
  // into `record`.
  int read(void* common, std::span<char> record, int key = 0);
  // The same read, taking the record's lock (kept by this file's handle until the record is
  // updated, another record is read locked, or the file is closed). A record another handle
  // holds locked is waited for within the busy bound (retry_pause.hpp), the holder being between
  // its read and its write; one held longer answers 84, so that a holder that never lets go (a
  // process stopped in a debugger) cannot stop this one.
  int read_locked(void* common, std::span<char> record, int key = 0);
  // The record whose key `key` equals key_value, into `record`.
  int read_equal(void* common, int key, std::string_view key_value, std::span<char> record);
  // The first record whose key `key` is at least key_value, and the last one whose key is at
  // most key_value; 9 when there is none. A shorter key_value is padded with spaces.
  int read_greater_or_equal(void* common, int key, std::string_view key_value,
                            std::span<char> record);
  int read_less_or_equal(void* common, int key, std::string_view key_value, std::span<char> record);
  // The first record on a key, and the one after the last record read (on that key); 9 at the
  // end.
  int read_first(void* common, int key, std::span<char> record);
  int read_next(void* common, std::span<char> record);
  int insert(void* common, std::span<const char> record, int key = 0);
  // Replaces the record that has the key value of `record` on key `key`: it is read (and
  // locked) first, then updated; 4 when there is none. A refused update leaves it unlocked.
  int update(void* common, std::span<const char> record, int key = 0);
  // Replaces the record this handle read last with `record`, as long as nobody changed it since
  // that read: 80 when someone did (read it again first), and nothing is written. No lock is
  // taken, so a caller that must not lose another's change between its read and its write --
  // a number it counts up -- learns of it here.
  int update_read(void* common, std::span<const char> record);
  // Deletes the record this handle read last.
  int remove_read(void* common);

 private:
  // One operation, tried again while the file is held up and once after a reopen.
  template <class Operation>
  int run(void* common, Operation&& operation);
  int get(void* common, int operation, int key, std::span<char> record);
  // A Get that starts from a key value (Get Equal, Greater or Equal, Less or Equal).
  int get_from(void* common, int operation, int key, std::string_view key_value,
               std::span<char> record);
  int call(void* common, int operation, char* data, std::uint16_t length, int key);
  // Settles path_ on first use; the lookup's status.
  int locate(void* common);

  const HostFileLayout& layout_;
  std::string path_;  // where the file is; empty until located
  RecordManagerCall record_manager_;
  std::array<char, RECMGR_POSITION_BLOCK_SIZE> block_{};
  std::array<char, 256> key_buffer_{};  // holds the longest key the record manager allows
  std::string scratch_;                 // a record read before it reaches the caller
  bool open_ = false;
  int mode_ = RECMGR_MODE_NORMAL;
  int current_key_ = 0;
};

}  // namespace cambio::host

#endif  // CAMBIO_HOST_FILES_KEYED_FILE_HPP_
