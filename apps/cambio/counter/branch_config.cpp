/*
 * Turns a branch's TOML text into a checked BranchConfig, and a BranchConfig back into TOML.
 * Parsing hands the root table to read(), which fetches settings through Reader; the first bad one
 * throws a Refusal, and that or a syntax error becomes the problem text, so a caller gets a whole
 * config or none. Texts are converted from UTF-8 to the host's code page on reading and back on
 * writing. Counters are read before currencies, so their opening floats keep the names typed in
 * the file until a last pass replaces them with codes.
 */
#include "apps/cambio/counter/branch_config.hpp"

#include <fmt/format.h>
#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "host/printing/code_page.hpp"
#include "runtime/fields/decimal.hpp"

namespace cambio::app {
namespace {

// A setting that cannot be used: where it is and why.
struct Refusal {
  std::string text;
};

// The getters share one rule: an absent optional key leaves *out untouched, so the default already
// in the config stands, and a bad value does not return, because refuse() throws. name_ serves
// just to begin the messages.
class Reader {
 public:
  explicit Reader(std::string name) : name_(std::move(name)) {}

  [[noreturn]] void refuse(const toml::node* at, const std::string& why) const {
    if (at != nullptr && at->source().begin.line > 0) {
      throw Refusal{fmt::format("{} line {}: {}", name_, at->source().begin.line, why)};
    }
    throw Refusal{fmt::format("{}: {}", name_, why)};
  }

  // Every key of a table must be one the reader knows: a misspelt setting is not left unread.
  void only(const toml::table& table, const std::string& where,
            std::initializer_list<const char*> known) const {
    for (const auto& [key, value] : table) {
      if (std::find_if(known.begin(), known.end(), [&](const char* k) { return key == k; }) ==
          known.end()) {
        refuse(&value, fmt::format("{} has no setting '{}'", where, key.str()));
      }
    }
  }

  // A text setting in the host's code page, of at most `width` characters.
  void text(const toml::table& table, const char* key, std::size_t width, std::string* out,
            bool required = false) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) {
      if (required) refuse(&table, fmt::format("'{}' is missing", key));
      return;
    }
    const auto* value = node->as_string();
    if (value == nullptr) refuse(node, fmt::format("'{}' must be a text in quotes", key));
    std::string bad;
    std::string host = host::utf8_to_host_text(value->get(), &bad);
    // An empty result from a text that was not empty is the sign that the conversion failed. A
    // text that is empty in the file passes, even when required, since required asks for the key
    // and not for content.
    if (host.empty() && !value->get().empty()) {
      refuse(node,
             fmt::format("'{}' holds '{}', which the host's code page cannot hold", key, bad));
    }
    // The width is measured on the converted text, not on the UTF-8 of the file.
    if (host.size() > width) {
      refuse(node, fmt::format("'{}' is longer than its {} characters", key, width));
    }
    *out = host;
  }

  // A code is a quoted text so that its leading zeros survive, as in "0001". text() refuses one
  // that is too long and the size test here one that is too short. An empty optional value counts
  // as absent and keeps the default; an empty required one is refused.
  void digits(const toml::table& table, const char* key, std::size_t count, std::string* out,
              bool required = false) const {
    std::string value;
    text(table, key, count, &value, required);
    if (value.empty() && !required) return;
    if (value.size() != count || !std::all_of(value.begin(), value.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c)) != 0;
        })) {
      refuse(table.get(key), fmt::format("'{}' must be {} digits", key, count));
    }
    *out = value;
  }

  // Checks an amount but stores the text as typed, so "90" stays "90" and is not padded to
  // "90.00". The digits are counted as characters before the point, leading zeros included: with
  // 13 and 2, "10000.00" has five and two and passes, while "1.005" has three decimals and is
  // refused.
  void decimal(const toml::table& table, const char* key, int integer_digits, int places,
               std::string* out, bool required = false) const {
    std::string value;
    text(table, key, 40, &value, required);
    if (value.empty() && !required) return;
    const auto parsed = fields::Decimal::parse(value);
    const auto dot = value.find('.');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(value.size() - dot - 1);
    const int whole = static_cast<int>(dot == std::string::npos ? value.size() : dot);
    if (!parsed || value.front() == '-' || decimals > places || whole > integer_digits) {
      refuse(table.get(key), fmt::format("'{}' must be an amount of at most {} digits and {} "
                                         "decimals, not below zero",
                                         key, integer_digits, places));
    }
    *out = value;
  }

  // Both bounds are allowed values. The range is tested on the parser's 64-bit number, before the
  // cast to int could cut it.
  void integer(const toml::table& table, const char* key, int low, int high, int* out) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) return;
    const auto* value = node->as_integer();
    if (value == nullptr || value->get() < low || value->get() > high) {
      refuse(node, fmt::format("'{}' must be a whole number from {} to {}", key, low, high));
    }
    *out = static_cast<int>(value->get());
  }

  void boolean(const toml::table& table, const char* key, bool* out) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) return;
    const auto* value = node->as_boolean();
    if (value == nullptr) refuse(node, fmt::format("'{}' must be true or false", key));
    *out = value->get();
  }

  // An absent table reads as an empty one, so its required settings are reported as missing and
  // its optional ones keep their defaults without a null test in the callers. The empty table is
  // static because a reference to it is returned.
  const toml::table& table(const toml::table& parent, const char* key) const {
    static const toml::table empty;
    const toml::node* node = parent.get(key);
    if (node == nullptr) return empty;
    if (!node->is_table()) refuse(node, fmt::format("'{}' must be a table [{}]", key, key));
    return *node->as_table();
  }

 private:
  std::string name_;
};

CounterConfig read_counter(const Reader& r, const toml::table& t) {
  r.only(t, "a [[counter]]",
         {"number", "station", "teller", "user_code", "box", "voucher_printer", "opening_float"});
  CounterConfig c;
  // When absent the number stays 1, so of two counters without one read() refuses the second as a
  // repeat.
  r.integer(t, "number", 1, 9, &c.number);
  r.text(t, "station", 8, &c.station, true);
  r.text(t, "teller", 25, &c.teller, true);
  r.digits(t, "user_code", 8, &c.user_code, true);
  r.digits(t, "box", 3, &c.box);
  // The default is put into words first, so that an absent setting comes back to the same value
  // after the comparison below.
  std::string printer = c.narrow_voucher_printer ? "narrow" : "wide";
  r.text(t, "voucher_printer", 6, &printer);
  if (printer != "narrow" && printer != "wide") {
    r.refuse(t.get("voucher_printer"), "'voucher_printer' must be \"narrow\" or \"wide\"");
  }
  c.narrow_voucher_printer = printer == "narrow";
  // Keyed by the currency's letters or "local" until the currencies are read (read() below).
  if (t.get("opening_float") != nullptr) {
    const toml::table& floats = r.table(t, "opening_float");
    for (const auto& [key, value] : floats) {
      std::string amount;
      // The keys are the user's own, so only() cannot check them here; read() refuses an unknown
      // currency later. Passing required makes an empty amount go through the check instead of
      // being skipped.
      r.decimal(floats, std::string(key.str()).c_str(), 13, 2, &amount, true);
      c.opening_float.emplace_back(std::string(key.str()), amount);
    }
  }
  return c;
}

CurrencyConfig read_currency(const Reader& r, const toml::table& t) {
  r.only(t, "a [[currency]]", {"code", "iso", "name", "symbol", "accounting_rate", "accounts"});
  CurrencyConfig c;
  r.digits(t, "code", 3, &c.code, true);
  // Opening floats and currency_shown() use "000" for the local currency, so a foreign one with
  // that code could not be told from it.
  if (c.code == "000") r.refuse(t.get("code"), "'code' 000 is the local currency");
  r.text(t, "iso", 3, &c.iso, true);
  // BranchConfig::currency() turns what it is asked for into capitals and compares exactly, so
  // letters stored in lower case would not be found.
  if (c.iso.size() != 3 || !std::all_of(c.iso.begin(), c.iso.end(), [](char ch) {
        return std::isupper(static_cast<unsigned char>(ch)) != 0;
      })) {
    r.refuse(t.get("iso"), "'iso' must be three capital letters, \"USD\"");
  }
  r.text(t, "name", 20, &c.name, true);
  r.text(t, "symbol", 3, &c.symbol, true);
  r.decimal(t, "accounting_rate", 8, 6, &c.accounting_rate, true);
  // The accounts come together or not at all: without the table the optional stays empty, and with
  // it each of the four is required.
  if (t.get("accounts") != nullptr) {
    const toml::table& a = r.table(t, "accounts");
    r.only(a, "[currency.accounts]",
           {"local_position", "foreign_position", "local_cash", "foreign_cash"});
    CurrencyAccounts accounts;
    r.text(a, "local_position", 30, &accounts.local_position, true);
    r.text(a, "foreign_position", 30, &accounts.foreign_position, true);
    r.text(a, "local_cash", 30, &accounts.local_cash, true);
    r.text(a, "foreign_cash", 30, &accounts.foreign_cash, true);
    c.accounts = accounts;
  }
  return c;
}

BranchConfig read(const Reader& r, const toml::table& root) {
  r.only(root, "the file",
         {"institution", "branch", "local_currency", "compliance", "limits", "files", "counter",
          "currency"});
  BranchConfig config;
  // These two lists hold what the file gives and nothing else, whereas an optional setting left
  // out keeps the default of BranchConfig.
  config.counters.clear();
  config.currencies.clear();
  const toml::table& institution = r.table(root, "institution");
  r.only(institution, "[institution]", {"name", "ruc"});
  r.text(institution, "name", 44, &config.institution_name, true);
  r.text(institution, "ruc", 15, &config.institution_ruc, true);
  const toml::table& branch = r.table(root, "branch");
  r.only(branch, "[branch]",
         {"code", "name", "note", "narrow_copies", "accounting_layout", "journal"});
  r.digits(branch, "code", 4, &config.branch_code, true);
  r.text(branch, "name", 20, &config.branch_name, true);
  r.text(branch, "note", 60, &config.branch_note);
  r.integer(branch, "narrow_copies", 1, 9, &config.narrow_copies);
  r.digits(branch, "accounting_layout", 2, &config.accounting_layout);
  r.boolean(branch, "journal", &config.journal);
  const toml::table& local = r.table(root, "local_currency");
  r.only(local, "[local_currency]", {"symbol", "name"});
  r.text(local, "symbol", 4, &config.local_symbol, true);
  r.text(local, "name", 20, &config.local_name, true);
  const toml::table& compliance = r.table(root, "compliance");
  r.only(compliance, "[compliance]", {"aml_threshold", "structuring_count", "structuring_share"});
  r.decimal(compliance, "aml_threshold", 13, 2, &config.aml_threshold);
  r.integer(compliance, "structuring_count", 0, 99, &config.structuring_count);
  r.decimal(compliance, "structuring_share", 3, 2, &config.structuring_share);
  // Three whole digits let decimal() accept up to 999.99, so the limit of 100 needs its own test;
  // 100 itself passes. The text parsed here is either the default or one that decimal() has just
  // parsed.
  if (*fields::Decimal::parse(config.structuring_share) > fields::Decimal::from_units(100, 0)) {
    r.refuse(compliance.get("structuring_share"), "'structuring_share' is a percent, at most 100");
  }
  const toml::table& limits = r.table(root, "limits");
  r.only(limits, "[limits]", {"rate_spread_percent"});
  r.decimal(limits, "rate_spread_percent", 5, 2, &config.rate_spread_percent);
  const toml::table& files = r.table(root, "files");
  r.only(files, "[files]", {"group"});
  r.text(files, "group", 32, &config.files_group);
  // Tested when the key is present, so leaving it out keeps the empty default, but writing an
  // empty group is refused.
  if (files.get("group") != nullptr &&
      (config.files_group.empty() || config.files_group.front() == '-' ||
       !std::all_of(config.files_group.begin(), config.files_group.end(), [](char c) {
         return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
       }))) {
    r.refuse(files.get("group"),
             "'group' must be the name of a group of this system: letters, digits, '_', '-' "
             "and '.', not starting with '-'");
  }

  std::set<int> numbers;
  std::set<std::string> stations;
  if (const toml::node* counters = root.get("counter")) {
    // A single [counter] is a table and not an array, so it is refused here with a message that
    // shows the double brackets.
    const auto* list = counters->as_array();
    if (list == nullptr) r.refuse(counters, "'counter' must be tables [[counter]]");
    for (const toml::node& node : *list) {
      if (!node.is_table()) r.refuse(&node, "'counter' must be tables [[counter]]");
      CounterConfig c = read_counter(r, *node.as_table());
      if (!numbers.insert(c.number).second)
        r.refuse(&node, fmt::format("counter {} is there twice", c.number));
      if (!stations.insert(c.station).second)
        r.refuse(&node, fmt::format("station {} is there twice", c.station));
      config.counters.push_back(c);
    }
  }
  if (config.counters.empty()) r.refuse(nullptr, "no [[counter]]: a branch has one at least");
  // Codes and letters share one set, which works because three digits never equal three capitals.
  // Either one being there already is enough to refuse: a new code with a known "USD" is still a
  // repeat.
  std::set<std::string> codes;
  if (const toml::node* currencies = root.get("currency")) {
    const auto* list = currencies->as_array();
    if (list == nullptr) r.refuse(currencies, "'currency' must be tables [[currency]]");
    for (const toml::node& node : *list) {
      if (!node.is_table()) r.refuse(&node, "'currency' must be tables [[currency]]");
      CurrencyConfig c = read_currency(r, *node.as_table());
      if (!codes.insert(c.code).second || !codes.insert(c.iso).second) {
        r.refuse(&node, fmt::format("currency {} ({}) is there twice", c.code, c.iso));
      }
      config.currencies.push_back(c);
    }
  }
  if (config.currencies.empty())
    r.refuse(nullptr, "no [[currency]]: a branch changes one at least");
  // The floats' currencies by their codes, now that the currencies are known.
  const toml::node* counter_nodes = root.get("counter");
  for (std::size_t i = 0; i < config.counters.size(); ++i) {
    // Index i fits both lists because the loop above added one counter for each node or threw. The
    // node is not null here, since without counters read() has already refused the file.
    const toml::node* at = counter_nodes->as_array()->get(i);
    // The names are bound by reference and replaced in place: "local" becomes "000", and "USD",
    // "usd" or "840" becomes "840". "local" itself is matched in small letters.
    for (auto& [currency, amount] : config.counters[i].opening_float) {
      if (currency == "local") {
        currency = "000";
        continue;
      }
      const CurrencyConfig* known = config.currency(currency);
      if (known == nullptr) {
        r.refuse(at, fmt::format("counter {}'s opening_float names '{}', which is neither a "
                                 "currency of the branch nor \"local\"",
                                 config.counters[i].number, currency));
      }
      currency = known->code;
    }
    // This must wait until the names are codes: "USD" and "840" are different keys to TOML but the
    // same currency, and float_of() would find just the first of them.
    std::set<std::string> floats;
    for (const auto& [currency, amount] : config.counters[i].opening_float) {
      if (!floats.insert(currency).second) {
        r.refuse(at, fmt::format("counter {}'s opening_float names currency {} twice",
                                 config.counters[i].number, currency));
      }
    }
  }
  return config;
}

// Writes a TOML basic string. Quotes and backslashes are escaped after the conversion to UTF-8,
// where the bytes of a longer character can never be mistaken for either.
std::string quoted(const std::string& host_text) {
  std::string utf8 = host::host_text_to_utf8(host_text);
  std::string out = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

// Compares exactly, so it wants the code, "840" or "000", and not the letters. The pointer leads
// into opening_float and holds until that list changes.
const std::string* CounterConfig::float_of(const std::string& currency_code) const {
  for (const auto& [currency, amount] : opening_float) {
    if (currency == currency_code) return &amount;
  }
  return nullptr;
}

// The pointer leads into counters, so adding or removing a counter can leave it dangling.
const CounterConfig* BranchConfig::counter(int number) const {
  for (const CounterConfig& c : counters) {
    if (c.number == number) return &c;
  }
  return nullptr;
}

// Capitals are made of the text asked for and digits stay as they are, so "usd" and "840" find the
// same entry. A currency the branch lacks gives nullptr, and so does "000" for a config that was
// read from a file, as read_currency() refuses that code.
const CurrencyConfig* BranchConfig::currency(const std::string& code_or_iso) const {
  std::string upper;
  for (const char c : code_or_iso)
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const CurrencyConfig& c : currencies) {
    if (c.code == upper || c.iso == upper) return &c;
  }
  return nullptr;
}

// "000" is answered first because the local currency is not kept in currencies. Its name is in the
// host's code page and has to be converted.
std::string BranchConfig::currency_shown(const std::string& code) const {
  if (code == "000") return host::host_text_to_utf8(local_name);
  const CurrencyConfig* known = currency(code);
  return known != nullptr ? known->iso : code;
}

// Built directly, without the checks of read(). The currencies are filled by position, so
// reordering the members of CurrencyConfig would change their meaning here. One has its own
// accounts and the other has none, which shows both cases.
BranchConfig demo_branch() {
  BranchConfig config;
  config.counters = {CounterConfig{}};
  config.currencies = {
      {"840", "USD", "DOLAR AMERICANO", "US$", "3.700000",
       CurrencyAccounts{"1915030840", "2825030840", "111101", "112840"}},
      {"978", "EUR", "EURO", "EUR", "4.050000", std::nullopt},
  };
  return config;
}

// name is not opened; it just stands in the messages. Syntax errors and refusals both end as a
// problem without a config, while other exceptions pass through to the caller.
ParsedBranch parse_branch_config(const std::string& text, const std::string& name) {
  const Reader reader(name);
  try {
    toml::table root = toml::parse(text, name);
    return {read(reader, root), {}};
  } catch (const toml::parse_error& error) {
    return {std::nullopt,
            fmt::format("{} line {}: {}", name, error.source().begin.line, error.description())};
  } catch (const Refusal& refusal) {
    return {std::nullopt, refusal.text};
  }
}

// Binary mode leaves the bytes as they are for the parser. An empty file opens and reads as empty
// text, then is refused because the institution's 'name' is missing.
ParsedBranch read_branch_config(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, fmt::format("{} cannot be read", path)};
  std::ostringstream text;
  text << in.rdbuf();
  return parse_branch_config(text.str(), path);
}

// Codes and amounts are written in quotes, because Reader takes them as texts; counts and the
// journal switch are bare, as integer() and boolean() expect. The order matters in TOML: what
// belongs to a counter or a currency must follow its own header, before the next one.
std::string branch_config_text(const BranchConfig& c) {
  std::string out;
  out += fmt::format("[institution]\nname = {}\nruc = {}\n\n", quoted(c.institution_name),
                     quoted(c.institution_ruc));
  out += fmt::format(
      "[branch]\ncode = {}\nname = {}\nnote = {}\nnarrow_copies = {}\naccounting_layout = {}\n"
      "journal = {}\n\n",
      quoted(c.branch_code), quoted(c.branch_name), quoted(c.branch_note), c.narrow_copies,
      quoted(c.accounting_layout), c.journal ? "true" : "false");
  out += fmt::format("[local_currency]\nsymbol = {}\nname = {}\n\n", quoted(c.local_symbol),
                     quoted(c.local_name));
  out += fmt::format(
      "[compliance]\naml_threshold = {}\nstructuring_count = {}\nstructuring_share = {}\n",
      quoted(c.aml_threshold), c.structuring_count, quoted(c.structuring_share));
  if (!c.rate_spread_percent.empty()) {
    out += fmt::format("\n[limits]\nrate_spread_percent = {}\n", quoted(c.rate_spread_percent));
  }
  // An empty group has to be left out and not written as "", which read() would refuse.
  if (!c.files_group.empty()) out += fmt::format("\n[files]\ngroup = {}\n", quoted(c.files_group));
  for (const CounterConfig& k : c.counters) {
    out += fmt::format(
        "\n[[counter]]\nnumber = {}\nstation = {}\nteller = {}\nuser_code = {}\nbox = {}\n"
        "voucher_printer = {}\n",
        k.number, quoted(k.station), quoted(k.teller), quoted(k.user_code), quoted(k.box),
        k.narrow_voucher_printer ? "\"narrow\"" : "\"wide\"");
    // The floats go on one line as an inline table, such as opening_float = { local = "5000.00",
    // USD = "1000.00" }.
    if (!k.opening_float.empty()) {
      std::string floats;
      for (const auto& [currency, amount] : k.opening_float) {
        const CurrencyConfig* known = c.currency(currency);
        // "000" is turned back into the word read() knows. A code without a currency in the branch
        // is written as it is.
        floats += fmt::format("{}{} = {}", floats.empty() ? "" : ", ",
                              currency == "000" ? "local" : (known ? known->iso : currency),
                              quoted(amount));
      }
      out += fmt::format("opening_float = {{ {} }}\n", floats);
    }
  }
  for (const CurrencyConfig& m : c.currencies) {
    out += fmt::format(
        "\n[[currency]]\ncode = {}\niso = {}\nname = {}\nsymbol = {}\naccounting_rate = {}\n",
        quoted(m.code), quoted(m.iso), quoted(m.name), quoted(m.symbol), quoted(m.accounting_rate));
    // TOML ties [currency.accounts] to the latest [[currency]], so it is written before the loop
    // goes on. Without accounts the table is left out, which reads back as an empty optional.
    if (m.accounts) {
      out += fmt::format(
          "[currency.accounts]\nlocal_position = {}\nforeign_position = {}\nlocal_cash = {}\n"
          "foreign_cash = {}\n",
          quoted(m.accounts->local_position), quoted(m.accounts->foreign_position),
          quoted(m.accounts->local_cash), quoted(m.accounts->foreign_cash));
    }
  }
  return out;
}

}  // namespace cambio::app
