// A host access routine over one host file: the protocol every such routine of the reference
// host serves, written once and given a file layout.
//
//   routine(common area, operation of 5 zoned digits, record, status of 7 zoned digits,
//           key number of 4 zoned digits, open mode of 3 signed zoned digits)
//
//   "00005"  reads the record whose key (of the key number) has the value the record holds at
//            that key's segments; the record is filled in only when it is found
//   "00002"  inserts the record
//   "00003"  replaces the record that has the record's key value: it is read first, then updated
//   "00001"  closes the file (done at once when it is not open)
//
// Some routines pass a work area of the caller's after the record (VANTA02); it belongs to the
// caller and is neither read nor written. A routine may serve fewer operations than the four
// (a movement file is only written and closed): the others answer "0000001", as an operation
// that is none of the four does.
//
// The file is opened in the open mode (RECMGR_MODE_*, as signed zoned digits: "000" normal,
// "00r" read-only) by the first operation that needs it, made first when it is missing, and
// stays open until a Close or a cancel of the routine; an operation in another open mode opens it
// again in that mode; a cancel closes it (release()), the end of the process leaves it to the
// operating system. The status is the record manager's, in 7 zoned digits: "0000000" done,
// "0000004" not found, "0000005" duplicate key, "0000084" held by another handle longer than the
// routine waits, and so on; an operation that is not served answers "0000001" and a key
// number the file does not have "0000006". The operation, key number and open mode are left as
// they were found. The record is the layout's record length. A read, insert or update the file
// did not allow (any status but "0000000", and "0000004" of a read) is also noted in the
// process's record of problems (system/noted_problems.hpp), with the file and the status, for
// the host program whose run it belongs to.
#ifndef CAMBIO_HOST_FILES_ACCESS_ROUTINE_HPP_
#define CAMBIO_HOST_FILES_ACCESS_ROUTINE_HPP_

#include <span>

#include "host/files/host_file_layout.hpp"
#include "host/files/keyed_file.hpp"

namespace cambio::host {

// The operations a routine serves besides Close, which every routine serves.
enum ServedOperations : unsigned {
  kServesRead = 1,
  kServesInsert = 2,
  kServesUpdate = 4,
  kServesEveryOperation = kServesRead | kServesInsert | kServesUpdate,
};

// A file whose records are read and then written back by their callers, who may be several
// processes at once (the teller's cash balance): a read takes the record's lock, held until the
// caller writes it back, so no other caller reads it in between; and an insert that meets a
// record another caller inserted meanwhile (duplicate key) is added to that record with
// `add_into(addition, existing)` instead of failing. The caller's record then holds the sum.
struct ReadModifyWrite {
  void (*add_into)(std::span<const char> addition, std::span<char> existing) = nullptr;
};

class AccessRoutine {
 public:
  explicit AccessRoutine(const HostFileLayout& layout, unsigned served = kServesEveryOperation,
                         ReadModifyWrite read_modify_write = {})
      : file_(layout), served_(served), read_modify_write_(read_modify_write) {}
  ~AccessRoutine() { file_.forget(); }
  AccessRoutine(const AccessRoutine&) = delete;
  AccessRoutine& operator=(const AccessRoutine&) = delete;

  // One call of the routine; answers the record-manager status it wrote.
  int serve(void* common, const char* operation, char* record, char* status, const char* key_number,
            const char* open_mode);
  // The same, for a routine that is passed the caller's work area after the record.
  int serve(void* common, const char* operation, char* record, const void* /*work_area*/,
            char* status, const char* key_number, const char* open_mode) {
    return serve(common, operation, record, status, key_number, open_mode);
  }

  // A cancel of the routine: the file is closed.
  void release() { file_.close(nullptr); }

  KeyedFile& file() { return file_; }

 private:
  int insert_or_add(void* common, std::span<char> record, int key);

  KeyedFile file_;
  unsigned served_;
  ReadModifyWrite read_modify_write_;
};

// The private data of an access routine over a file whose layout is a constant:
//   rt::PrivateData<AccessRoutineData<kUsersFile>> g_routine{"KEPLA05"};
template <const HostFileLayout& kLayout, unsigned kServed = kServesEveryOperation>
struct AccessRoutineData : AccessRoutine {
  AccessRoutineData() : AccessRoutine(kLayout, kServed) {}
};

// The same for a file whose records callers read and write back (ReadModifyWrite).
template <const HostFileLayout& kLayout, const ReadModifyWrite& kReadModifyWrite>
struct ReadModifyWriteRoutineData : AccessRoutine {
  ReadModifyWriteRoutineData() : AccessRoutine(kLayout, kServesEveryOperation, kReadModifyWrite) {}
};

// One call of an exported access routine over its private data, the arguments as the caller
// passed them: (common area, operation, record, status, key number, open mode).
template <class Data>
int serve_call(Data& data, void* common, void* operation, void* record, void* status,
               void* key_number, void* open_mode) {
  return data.run([&](AccessRoutine& routine) {
    routine.serve(common, static_cast<const char*>(operation), static_cast<char*>(record),
                  static_cast<char*>(status), static_cast<const char*>(key_number),
                  static_cast<const char*>(open_mode));
    return 0;
  });
}

}  // namespace cambio::host

#endif  // CAMBIO_HOST_FILES_ACCESS_ROUTINE_HPP_
