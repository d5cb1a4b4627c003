#include "host/printing/unprinted_vouchers.hpp"

#include "cambio/recmgr.h"
#include "host/files/keyed_file.hpp"

namespace cambio::host::unprinted_vouchers {
namespace {

constexpr std::size_t kState = kKeyLength;
constexpr char kWaiting = '1';
constexpr char kPrinted = '2';

std::string key_of(std::string_view branch, std::string_view date, std::string_view transaction) {
  std::string key = std::string(branch) + std::string(date) + std::string(transaction);
  key.resize(kKeyLength, ' ');
  return key;
}

// The record of the key in the file, read into record (which holds the key).
int read(void* common, KeyedFile& file, std::string& record) {
  const int opened = file.open_existing(common);
  return opened != RECMGR_STATUS_OK ? opened : file.read(common, record);
}

}  // namespace

int keep_unprinted_voucher(void* common, std::string_view branch, std::string_view date,
                           std::string_view transaction, const Voucher& voucher) {
  if (voucher.context.size() != kContextLength || voucher.movement.size() != kMovementLength ||
      voucher.currency.size() != kCurrencyLength || voucher.amounts.size() != kAmountsLength) {
    return RECMGR_STATUS_DATA_LENGTH;
  }
  const std::string record = key_of(branch, date, transaction) + kWaiting + voucher.context +
                             voucher.movement + voucher.currency + voucher.amounts;
  KeyedFile file(kFile);
  int status = file.open(common);
  if (status == RECMGR_STATUS_OK) status = file.insert(common, record);
  if (status == RECMGR_STATUS_DUPLICATE_KEY) status = file.update(common, record);
  const int closed = file.close(common);
  return status != RECMGR_STATUS_OK ? status : closed;
}

int find_unprinted_voucher(void* common, std::string_view branch, std::string_view date,
                           std::string_view transaction, Voucher* voucher) {
  KeyedFile file(kFile);
  std::string record = key_of(branch, date, transaction);
  record.resize(kLength, ' ');
  const int status = read(common, file, record);
  file.close(common);
  if (status != RECMGR_STATUS_OK) return status;
  if (record[kState] != kWaiting) return RECMGR_STATUS_KEY_NOT_FOUND;
  std::size_t at = kState + 1;
  voucher->context = record.substr(at, kContextLength);
  at += kContextLength;
  voucher->movement = record.substr(at, kMovementLength);
  at += kMovementLength;
  voucher->currency = record.substr(at, kCurrencyLength);
  at += kCurrencyLength;
  voucher->amounts = record.substr(at, kAmountsLength);
  return RECMGR_STATUS_OK;
}

int mark_voucher_printed(void* common, std::string_view branch, std::string_view date,
                         std::string_view transaction) {
  KeyedFile file(kFile);
  std::string record = key_of(branch, date, transaction);
  record.resize(kLength, ' ');
  int status = read(common, file, record);
  if (status == RECMGR_STATUS_OK) {
    record[kState] = kPrinted;
    status = file.update(common, record);
  }
  file.close(common);
  return status;
}

}  // namespace cambio::host::unprinted_vouchers
