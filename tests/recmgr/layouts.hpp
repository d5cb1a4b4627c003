// The file layouts the tests use and expected record images built from field descriptors.
//
// The operations file (the module's `exchange-amounts`, 149 bytes) with its five keys, all
// admitting duplicates and modifiable, thirteen segments, a 224-byte definition whose unset
// bytes hold "0"; and the one-key file (461 bytes, one unique modifiable key of 15 bytes at
// position 1, a 32-byte definition whose unset bytes hold spaces).
#ifndef CAMBIO_TESTS_RECMGR_LAYOUTS_HPP_
#define CAMBIO_TESTS_RECMGR_LAYOUTS_HPP_

#include <cstdint>
#include <string>

#include "tests/recmgr/recmgr_client.hpp"

namespace cambio::testing::recmgr {

Layout operations_layout();
Layout one_key_layout();

// The operations layout with key 0 unique (flags 2 instead of 3), so that one file has unique
// and duplicate keys side by side.
Layout operations_layout_unique_key0();

// The fields of an operations record; the keys are made of the first nine.
struct Operation {
  std::string branch = "0001";                // offset 0, text 4
  std::int64_t date = 20240315;               // offset 4, zoned 8
  std::int64_t currency = 978;                // offset 12, zoned 3
  std::int64_t type = 1;                      // offset 15, zoned 2
  std::int64_t movement = 1;                  // offset 17, zoned 4
  std::string document_type = "DN";           // offset 46, text 2
  std::string document_number = "12345678Z";  // offset 48, text 10
  std::string customer_name = "CUSTOMER";     // offset 58, text 30
  std::int64_t transaction = 1;               // offset 122, zoned 6
  std::int64_t foreign_cents = 10000;         // offset 21, packed 15 digits, 2 decimals
  std::int64_t rate = 108520;                 // offset 29, packed 15 digits, 5 decimals
  std::int64_t local_cents = 9215;            // offset 38, packed 15 digits, 2 decimals
  std::int64_t user = 1234;                   // offset 128, packed 8 digits
  std::int64_t posting_time = 10300000;       // offset 138, packed 8 digits
  std::string state = "1";                    // offset 143, text 1
};

// The 149-byte record image of an operation.
Bytes operation_record(const Operation& operation);

// An operations record told apart by its document number and movement: the customer name is
// "NAME " and the document number, the transaction number 100 + the movement.
Bytes sample_operation(const std::string& document, int movement,
                       const std::string& branch = "0001");

// A 461-byte record of the one-key file: the 15-byte key (space-padded) at offset 0, then the
// bytes of `payload` repeated (bytes of every value, so that the whole record is compared).
Bytes one_key_record(const std::string& key, const std::string& payload);

// A path below the temporary root for a test file.
inline constexpr const char* kOperationsPath = "C:\\DATA\\OPERATIONS.DAT";
inline constexpr const char* kOneKeyPath = "C:\\DATA\\ACCOUNTS.DAT";

}  // namespace cambio::testing::recmgr

#endif  // CAMBIO_TESTS_RECMGR_LAYOUTS_HPP_
