// A branch as its administrator describes it in one TOML file (docs/branch.example.toml): the
// institution, the branch, the local currency, the counters with their tellers and printers,
// the currencies with their names, accounting rates and accounts, the accounting layout, the
// money-laundering threshold and the journal switch. `cambio init` writes it into the host's
// files; the counter commands read the copy the root keeps (HOST\BRANCH.TOML).
#ifndef CAMBIO_APPS_CAMBIO_COUNTER_BRANCH_CONFIG_HPP_
#define CAMBIO_APPS_CAMBIO_COUNTER_BRANCH_CONFIG_HPP_

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cambio::app {

struct CounterConfig {
  int number = 1;
  std::string station = "CAJA0001";  // up to 8 characters
  std::string teller = "CAJERA MARTA";
  std::string user_code = "00000101";  // 8 digits
  std::string box = "001";             // 3 digits
  bool narrow_voucher_printer = true;  // printer type 5 besides the wide one
  // The cash the teller's till opens each day with, by currency code ("000" the local
  // currency). A currency without one has a till the counter does not know, and a payment in
  // it is not held against the till.
  std::vector<std::pair<std::string, std::string>> opening_float;

  // The opening float of a currency, or nullptr when the counter has none.
  const std::string* float_of(const std::string& currency_code) const;
};

struct CurrencyAccounts {
  std::string local_position, foreign_position, local_cash, foreign_cash;
};

struct CurrencyConfig {
  std::string code;  // three digits, "840"
  std::string iso;   // three letters, "USD"
  std::string name;
  std::string symbol;
  std::string accounting_rate;               // a decimal of at most 6 places
  std::optional<CurrencyAccounts> accounts;  // else the module's default accounts
};

struct BranchConfig {
  std::string institution_name = "BANCO DE DEMOSTRACION";
  std::string institution_ruc = "20000000000";
  std::string branch_code = "0001";
  std::string branch_name = "AGENCIA CENTRAL";
  std::string branch_note = "CONSERVE ESTE COMPROBANTE. GRACIAS";
  int narrow_copies = 2;
  std::string accounting_layout = "01";
  bool journal = true;
  std::string local_symbol = "S/.";
  std::string local_name = "SOLES";
  std::string aml_threshold = "10000.00";
  // Purchases by one document on one day whose local amount is just under the threshold (at
  // least structuring_share percent of it): the structuring_count-th raises the alert and is
  // refused. 0 never.
  int structuring_count = 3;
  std::string structuring_share = "90";
  // How far, in percent, a rate the teller types may be from the day's rate; empty: no limit.
  std::string rate_spread_percent;
  // The group of the branch's operators, who may read the root's files ([files] group): init
  // gives the root that group, set-group-ID, so every file made below it is 0640 and every
  // folder 02750 in it. Empty: the root's files are its owner's only.
  std::string files_group;
  std::vector<CounterConfig> counters;
  std::vector<CurrencyConfig> currencies;

  const CounterConfig* counter(int number) const;
  // A currency by its three digits or its three letters, in any case.
  const CurrencyConfig* currency(const std::string& code_or_iso) const;
  // A currency as a person reads it, by its three digits: its letters ("USD"), the local
  // currency's name for "000" (UTF-8), the digits themselves for one the branch does not change.
  std::string currency_shown(const std::string& code) const;
};

// The branch of the demonstration.
BranchConfig demo_branch();

struct ParsedBranch {
  std::optional<BranchConfig> config;
  std::string problem;  // "branch.toml line 7: ..." when it cannot be used
};

ParsedBranch parse_branch_config(const std::string& text, const std::string& name);
ParsedBranch read_branch_config(const std::string& path);

// The file as cambio writes it back (config show, the root's copy).
std::string branch_config_text(const BranchConfig& config);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_COUNTER_BRANCH_CONFIG_HPP_
