// The purchase and sale posting routines' entry points (posting_engine.hpp tells what they do):
//   ZUVOR02 / ZUVOR03 (common area, operation-context, exchange-movement, currency-record,
//                      accounting-rate-record, account-file buffer, exchange-amounts,
//                      rate-record)
#ifndef CAMBIO_MODULE_POSTING_PURCHASE_AND_SALE_HPP_
#define CAMBIO_MODULE_POSTING_PURCHASE_AND_SALE_HPP_

extern "C" {
int ZUVOR02(void* common, void* operation_context, void* exchange_movement, void* currency_record,
            void* accounting_rate_record, void* account_file_buffer, void* exchange_amounts,
            void* rate_record);
int ZUVOR03(void* common, void* operation_context, void* exchange_movement, void* currency_record,
            void* accounting_rate_record, void* account_file_buffer, void* exchange_amounts,
            void* rate_record);
}

#endif  // CAMBIO_MODULE_POSTING_PURCHASE_AND_SALE_HPP_
