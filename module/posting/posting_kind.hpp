// What tells the purchase posting (ZUVOR02) and the sale posting (ZUVOR03) apart: names, the
// line texts, the operation types, the debit and credit sides, and the rule of the difference
// line. Everything else is one posting engine (posting_engine.hpp).
#ifndef CAMBIO_MODULE_POSTING_POSTING_KIND_HPP_
#define CAMBIO_MODULE_POSTING_POSTING_KIND_HPP_

#include <array>
#include <string_view>

namespace cambio::fx {

enum class DifferenceRule {
  // Purchase: foreign-position-account with the signed difference, debit for a purchase and
  // credit otherwise; a negative difference of a purchase goes to local-position-account as a
  // credit of its absolute value, of a purchase reversal as a debit.
  kPurchase,
  // Sale: always foreign-position-account with the absolute difference, on the side that
  // balances the voucher: a positive difference is a credit unless the operation is a sale
  // reversal, a negative one a debit for a sale and a credit otherwise; a zero difference is a
  // credit for a sale, a debit otherwise.
  kSale,
};

struct PostingKind {
  std::string_view name;                      // "ZUVOR02": current-routine, journal-writer
  std::string_view trace_name;                // "Zuvor02"
  std::string_view host_caller;               // host-caller-name
  std::string_view own_text;                  // description of the operation's own lines
  std::string_view reversal_text;             // description of the reversed lines
  std::string_view reversal_type;             // the type whose stored record is marked reversed
  std::array<std::string_view, 2> own_types;  // posted with the operation's own sides
  bool sale;  // the sides of every line are those of a purchase, inverted
  DifferenceRule difference;
};

inline constexpr PostingKind kPurchasePosting{"ZUVOR02",
                                              "Zuvor02",
                                              "Zuvor02",
                                              "COMPRA M.E.",
                                              "EXT. COMPRA M.E.",
                                              "05",
                                              {"01", "03"},
                                              false,
                                              DifferenceRule::kPurchase};

inline constexpr PostingKind kSalePosting{
    "ZUVOR03", "Zuvor03",    "ZUVOR03", "VENTA M.E.",         "EXT. VENTA M.E.",
    "06",      {"02", "04"}, true,      DifferenceRule::kSale};

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_POSTING_POSTING_KIND_HPP_
