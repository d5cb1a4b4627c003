/*
 * Builds the file layouts and the byte-exact record images that tests write and compare with what
 * they read back. The descriptors place the fields of an operations record by offset from 0, while
 * the key segments count positions from 1, so a field that moves has to be changed in both.
 * operation_record writes the fields into one buffer, and sample_operation goes through it with a
 * few values set. The one-key layout and its records use no descriptors.
 */
#include "tests/recmgr/layouts.hpp"

#include "runtime/fields/fields.hpp"

namespace cambio::testing::recmgr {
namespace {

namespace f = cambio::fields;

// exchange-amounts (the operations record), by offset counting from 0.
inline constexpr f::Text kBranch{0, 4};
inline constexpr f::Zoned kDate{4, 8};
inline constexpr f::Zoned kCurrency{12, 3};
inline constexpr f::Zoned kType{15, 2};
inline constexpr f::Zoned kMovement{17, 4};
// Fifteen digits and a sign nibble pack into 8 bytes, so this field ends just before kRate at 29.
inline constexpr f::Packed kForeignAmount{21, 15, 2};
inline constexpr f::Packed kRate{29, 15, 5};
inline constexpr f::Bytes kUnused37{37, 1};
inline constexpr f::Packed kLocalAmount{38, 15, 2};
inline constexpr f::Text kDocumentType{46, 2};
inline constexpr f::Text kDocumentNumber{48, 10};
inline constexpr f::Text kCustomerName{58, 30};
inline constexpr f::Bytes kUnused88{88, 1};
inline constexpr f::Zoned kZeros89{89, 3};
inline constexpr f::Text kSpaces92{92, 20};
inline constexpr f::Zoned kZeros112{112, 10};
inline constexpr f::Zoned kTransaction{122, 6};
inline constexpr f::Packed kUser{128, 8, 0, f::PackedSign::kUnsigned};
inline constexpr f::Packed kAudit{133, 8, 0, f::PackedSign::kUnsigned};
inline constexpr f::Packed kPostingTime{138, 8, 0, f::PackedSign::kUnsigned};
inline constexpr f::Text kState{143, 1};
inline constexpr f::Packed kPackedDate{144, 8, 0, f::PackedSign::kUnsigned};
inline constexpr std::size_t kOperationLength = 149;

f::Decimal units(std::int64_t value, int scale) { return f::Decimal::from_units(value, scale); }

}  // namespace

Layout operations_layout() {
  Layout layout;
  layout.record_length = 149;
  layout.page_size = 1024;
  layout.file_flags = 32;
  layout.fill = '0';
  // Each segment is position, length and flags. Position 5 with length 17 covers offsets 4 to 20:
  // date, currency, type and movement (8 + 3 + 2 + 4). The flags are 19 on a segment that another
  // follows and 3 on the last of its key.
  layout.keys = {
      {{1, 21, 3}},
      {{1, 4, 19}, {47, 12, 3}},
      {{1, 4, 19}, {47, 12, 19}, {5, 17, 3}},
      {{1, 4, 19}, {59, 30, 19}, {5, 17, 3}},
      {{1, 4, 19}, {13, 3, 19}, {5, 8, 19}, {123, 6, 3}},
  };
  return layout;
}

Layout operations_layout_unique_key0() {
  Layout layout = operations_layout();
  layout.keys[0] = {{1, 21, 2}};
  return layout;
}

Layout one_key_layout() {
  Layout layout;
  layout.record_length = 461;
  layout.page_size = 2048;
  layout.file_flags = 32;
  layout.fill = ' ';
  layout.keys = {{{1, 15, 2}}};
  return layout;
}

Bytes operation_record(const Operation& operation) {
  Bytes bytes(kOperationLength, '\0');
  f::Record record(bytes.data(), bytes.size());
  f::write(record, kBranch, operation.branch);
  f::write(record, kDate, operation.date);
  f::write(record, kCurrency, operation.currency);
  f::write(record, kType, operation.type);
  f::write(record, kMovement, operation.movement);
  f::write(record, kForeignAmount, units(operation.foreign_cents, 2));
  f::write(record, kRate, units(operation.rate, 5));
  f::fill(record, kUnused37, ' ');
  f::write(record, kLocalAmount, units(operation.local_cents, 2));
  f::write(record, kDocumentType, operation.document_type);
  f::write(record, kDocumentNumber, operation.document_number);
  f::write(record, kCustomerName, operation.customer_name);
  f::fill(record, kUnused88, ' ');
  f::write(record, kZeros89, std::int64_t{0});
  f::fill(record, kSpaces92, ' ');
  f::write(record, kZeros112, std::int64_t{0});
  f::write(record, kTransaction, operation.transaction);
  f::write(record, kUser, operation.user);
  // One more than the user (1235 for the default 1234), so the two fields differ; both fit eight
  // digits only while user is at most 99999998.
  f::write(record, kAudit, operation.user + 1);
  f::write(record, kPostingTime, operation.posting_time);
  f::write(record, kState, operation.state);
  f::write(record, kPackedDate, operation.date);
  return bytes;
}

// Key 0 ends with the movement and holds no document, so under a unique key 0 two samples with the
// same branch and movement clash even if their documents differ.
Bytes sample_operation(const std::string& document, int movement, const std::string& branch) {
  Operation op;
  op.branch = branch;
  op.document_number = document;
  op.movement = movement;
  op.customer_name = "NAME " + document;
  op.transaction = 100 + movement;
  return operation_record(op);
}

Bytes one_key_record(const std::string& key, const std::string& payload) {
  Bytes bytes = key;
  // Pads a short key and cuts one longer than 15 bytes. The 446 bytes after it repeat the payload
  // or, if that is empty, count 0 to 255 and then 0 to 189.
  bytes.resize(15, ' ');
  for (std::size_t i = 0; bytes.size() < 461; ++i)
    bytes += payload.empty() ? static_cast<char>(i & 0xFF) : payload[i % payload.size()];
  return bytes;
}

}  // namespace cambio::testing::recmgr
