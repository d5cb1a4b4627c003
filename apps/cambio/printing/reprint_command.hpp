// `cambio reprint BRANCH DATE TRANSACTION [--narrow]`: the latest wide voucher of a transaction
// (the narrow one with --narrow) printed again from the print journal, as a new document of the
// spool (host/printing/reprint.hpp). Says which spool file holds it and shows its lines in
// UTF-8. A voucher its posting could not write (host/printing/unprinted_vouchers.hpp) is printed
// instead from the records it kept, through ZUVOR08, as its counter would have printed it, wide
// and narrow; it no longer waits afterwards.
//
// Answers the exit code of the command: 0 done, 1 not done (the reason on stderr: no such
// voucher, a journal that cannot be read, a spool that cannot be written, an argument that
// names no voucher).
#ifndef CAMBIO_APPS_CAMBIO_PRINTING_REPRINT_COMMAND_HPP_
#define CAMBIO_APPS_CAMBIO_PRINTING_REPRINT_COMMAND_HPP_

#include <string>

namespace cambio::app {

int reprint(const std::string& branch, const std::string& business_date,
            const std::string& transaction, bool narrow);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_PRINTING_REPRINT_COMMAND_HPP_
