/*
 * Gathers the till lines of the chosen counters for one day into a single table and prints it in
 * the format asked for. The counters are settled first, then each one's till is read, and every
 * line goes both into the table and into a running total for its currency. Printing waits until
 * all the tills are read, so a failure part way gives an error message and no partial table.
 */
#include "apps/cambio/teller/till_command.hpp"

#include <fmt/format.h>

#include <map>
#include <optional>
#include <vector>

#include "apps/cambio/counter/till.hpp"
#include "apps/cambio/teller/command_input.hpp"
#include "apps/cambio/teller/teller.hpp"
#include "apps/cambio/teller/teller_choice.hpp"
#include "host/printing/code_page.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::app {
namespace {

// The teller column of the totals' rows.
constexpr const char* kAllTellers = "all tellers";

std::string amount(const fields::Decimal& value) { return value.rescaled(2).to_string(); }

// The day's totals of one currency over the tellers shown: a TillLine of its own, whose
// opening is the sum of the floats there are (none when no teller has one).
void add_to_total(TillLine& total, const TillLine& line) {
  // A line without an opening leaves the total's opening alone: floats of 100.00 and none add up
  // to 100.00, while a currency in which no teller has a float keeps an empty cell instead of
  // 0.00.
  if (line.opening) {
    total.opening = total.opening.value_or(fields::Decimal::from_units(0, 2)) + *line.opening;
  }
  total.received = total.received + line.received;
  total.paid = total.paid + line.paid;
}

}  // namespace

int run_till(const TillQuery& query) {
  std::optional<Teller> teller = open_teller(0, TellerUse::kReading);
  if (!teller) return 1;
  // Refers into teller, as do the pointers taken from config.counters below, so teller must stay
  // alive and its counters unchanged until the rows are built.
  const BranchConfig& config = teller->config;
  std::vector<const CounterConfig*> counters;
  if (query.teller.empty()) {
    for (const CounterConfig& counter : config.counters) counters.push_back(&counter);
  } else {
    const TellerChoice chosen = choose_teller(config, query.teller);
    if (chosen.counter == nullptr) {
      fmt::print(stderr, "cambio: {}\n", rt::terminal_text(chosen.refusal));
      return 2;
    }
    counters.push_back(chosen.counter);
  }
  const std::string date = query.date.empty() ? today() : query.date;
  auto row = [&](std::string counter, std::string name, const TillLine& line) {
    return std::vector<std::string>{std::move(counter),
                                    std::move(name),
                                    config.currency_shown(line.currency),
                                    line.opening ? amount(*line.opening) : "",
                                    amount(line.received),
                                    amount(line.paid),
                                    amount(line.net())};
  };
  std::vector<std::vector<std::string>> rows;
  // The map's order is also the order of the total rows: 826 comes before 840, and 840 before 978.
  std::map<std::string, TillLine> totals;  // by currency code
  for (const CounterConfig* counter : counters) {
    const Till till = till_of(teller->session.common(), config, *counter, date);
    if (till.status != 0) {
      fmt::print(stderr,
                 "cambio: the cash balances of counter {} cannot be read (record manager status "
                 "{})\n",
                 counter->number, till.status);
      return 1;
    }
    for (const TillLine& line : till.lines) {
      rows.push_back(row(std::to_string(counter->number), teller_name(*counter), line));
      auto [total, added] = totals.try_emplace(line.currency);
      // The first line of a currency starts its total at 0.00; the opening stays unset until
      // add_to_total meets a line that has one.
      if (added) {
        total->second.currency = line.currency;
        total->second.received = fields::Decimal::from_units(0, 2);
        total->second.paid = fields::Decimal::from_units(0, 2);
      }
      add_to_total(total->second, line);
    }
  }
  // Appended only after every counter's rows, and built by the same row(), so a total's net comes
  // from its summed amounts.
  for (const auto& [currency, total] : totals) rows.push_back(row("", kAllTellers, total));
  print_rows({"counter", "teller", "currency", "opening", "received", "paid", "net"}, rows,
             query.format);
  return 0;
}

}  // namespace cambio::app
