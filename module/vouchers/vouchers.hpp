// The voucher routines' entry points:
//   ZUVOR08 (common area, operation-context, exchange-movement, currency-record,
//            exchange-amounts): the wide two-copy voucher of a purchase or sale, after the
//            narrow one (ZUVOR12, called as "Zuvor12") for operators whose voucher printer is
//            of type "5" or "7".
//   ZUVOR12 (the same five): the narrow voucher, in as many copies as the branch asks for.
// Both print through the host's Fendralock and journal every printed line through Vanta87.
#ifndef CAMBIO_MODULE_VOUCHERS_VOUCHERS_HPP_
#define CAMBIO_MODULE_VOUCHERS_VOUCHERS_HPP_

extern "C" {
int ZUVOR08(void* common, void* operation_context, void* exchange_movement, void* currency_record,
            void* exchange_amounts);
int ZUVOR12(void* common, void* operation_context, void* exchange_movement, void* currency_record,
            void* exchange_amounts);
}

#endif  // CAMBIO_MODULE_VOUCHERS_VOUCHERS_HPP_
