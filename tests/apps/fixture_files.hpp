// Record files for the tests of cambio-files, made through RECMGR in the current data root.
//
// The account file C:\DATA\ZUVOA02.DAT: 12-byte records, page size 4096; key 0 the account
// (position 1, 4 bytes, unique); key 1 currency and amount (positions 5 and 9, 2 bytes each,
// duplicates, modifiable). Its three records, in insertion order, hold a backslash, a NUL, a
// byte above 0x7F and control characters, and two of them share a key 1 value.
#ifndef CAMBIO_TESTS_APPS_FIXTURE_FILES_HPP_
#define CAMBIO_TESTS_APPS_FIXTURE_FILES_HPP_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cambio::testing {

inline constexpr const char* kAccountFile = "C:\\DATA\\ZUVOA02.DAT";

// The account file's records in insertion order.
std::vector<std::string> account_records();

// The file specification of the account file, as Create takes it.
std::string account_spec();

// A variable-length file (flag 1, record length 8, key 0 at position 1 for 8 bytes, unique).
std::string variable_length_spec();

// Creates host_path with the file specification and inserts the records; fails the test on any
// status.
void make_record_file(const std::string& host_path, const std::string& spec,
                      const std::vector<std::string>& records);

// The records of a file in the order of a key (or, with key -1, in insertion order, read by
// Step Next from the lowest position on key 0), read through RECMGR.
std::vector<std::string> read_records(const std::string& host_path, int key);

// Closes every file this process has open in the record manager (Reset).
void close_record_files();

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_APPS_FIXTURE_FILES_HPP_
