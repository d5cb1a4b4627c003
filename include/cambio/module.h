/* The module trevandolimaxeur-01: its eighteen entry points as a host calls them.
 *
 * The host loads the library by its file name ("trevandolimaxeur-01.dll", found as
 * trevandolimaxeur-01.so in CAMBIO_MODULE_PATH) and calls these routines by name. Every argument
 * is the address of a record the caller owns, laid out as docs/ and the module's own headers
 * describe; the routines change them in place. No routine sets a return code of its own: the
 * results are in the records. The library exports these routines and the information record
 * cambio_module_version, nothing else.
 */
#ifndef CAMBIO_MODULE_H_
#define CAMBIO_MODULE_H_

#if defined(__GNUC__)
#define CAMBIO_MODULE_API __attribute__((visibility("default")))
#else
#define CAMBIO_MODULE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The library's name and version, "trevandolimaxeur-01 0.1.0". */
CAMBIO_MODULE_API extern const char cambio_module_version[];

/* Access modules: (common area, operation, record, status, key-number, open-mode). */
CAMBIO_MODULE_API int ZUVOA01(void* common, void* operation, void* record, void* status,
                              void* key_number, void* open_mode);
/* The operations file, with the buffers of its keys 2 and 4. */
CAMBIO_MODULE_API int ZUVOA02(void* common, void* operation, void* record, void* key_2_buffer,
                              void* key_4_buffer, void* status, void* key_number, void* open_mode);
CAMBIO_MODULE_API int ZUVOA04(void* common, void* operation, void* record, void* status,
                              void* key_number, void* open_mode);
CAMBIO_MODULE_API int ZUVOA07(void* common, void* operation, void* record, void* status,
                              void* key_number, void* open_mode);
CAMBIO_MODULE_API int ZUVOA08(void* common, void* operation, void* record, void* status,
                              void* key_number, void* open_mode);
CAMBIO_MODULE_API int ZUVOA09(void* common, void* operation, void* record, void* status,
                              void* key_number, void* open_mode);
CAMBIO_MODULE_API int ZUVOA10(void* common, void* operation, void* record, void* status,
                              void* key_number, void* open_mode);
CAMBIO_MODULE_API int ZUVOA11(void* common, void* operation, void* record, void* status,
                              void* key_number, void* open_mode);
CAMBIO_MODULE_API int ZUVOA12(void* common, void* operation, void* record, void* status,
                              void* key_number, void* open_mode);
CAMBIO_MODULE_API int ZUVOA13(void* common, void* operation, void* record, void* status,
                              void* key_number, void* open_mode);

/* The file creator: makes a missing file with its key layout. */
CAMBIO_MODULE_API int ZUVOR01(void* common, void* requester, void* routine_name, void* file_path,
                              void* record_length, void* page_size, void* result);

/* Purchase and sale posting, and their reversals. */
CAMBIO_MODULE_API int ZUVOR02(void* common, void* operation_context, void* exchange_movement,
                              void* currency_record, void* accounting_rate_record,
                              void* account_file_buffer, void* exchange_amounts, void* rate_record);
CAMBIO_MODULE_API int ZUVOR03(void* common, void* operation_context, void* exchange_movement,
                              void* currency_record, void* accounting_rate_record,
                              void* account_file_buffer, void* exchange_amounts, void* rate_record);

/* Movement posting of an operation's two legs. */
CAMBIO_MODULE_API int ZUVOR04(void* common, void* operation_context, void* exchange_movement,
                              void* currency_record, void* exchange_amounts);

/* The wide voucher, and the narrow voucher it prints first for a narrow voucher printer. */
CAMBIO_MODULE_API int ZUVOR08(void* common, void* operation_context, void* exchange_movement,
                              void* currency_record, void* exchange_amounts);
CAMBIO_MODULE_API int ZUVOR12(void* common, void* operation_context, void* exchange_movement,
                              void* currency_record, void* exchange_amounts);

/* The transfer-file merge into the operations file; the second argument is not used. */
CAMBIO_MODULE_API int ZUVOR11(void* common, void* unused);

/* The exchange-position report of a branch for a range of dates. */
CAMBIO_MODULE_API int ZUVOT02A(void* common, void* period_summary_switch,
                               void* internal_operations_switch, void* from_date, void* to_date);

#ifdef __cplusplus
}
#endif

#endif /* CAMBIO_MODULE_H_ */
