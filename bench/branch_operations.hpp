// The operations of the report and merge benchmarks: records of branch 0001 in the layout of
// the operations file, made the same way in every run, and a thin caller of RECMGR.
#ifndef CAMBIO_BENCH_BRANCH_OPERATIONS_HPP_
#define CAMBIO_BENCH_BRANCH_OPERATIONS_HPP_

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "cambio/recmgr.h"
#include "records/exchange_amounts.hpp"
#include "runtime/fields/copy.hpp"

namespace cambio::bench {

namespace ea = cambio::records::exchange_amounts;

struct File {
  std::array<char, RECMGR_POSITION_BLOCK_SIZE> block{};
  std::string path;
  int call(std::int16_t op, char* data, std::int16_t length, char* key, std::int16_t key_number) {
    std::int16_t status = -1, arg = 0;
    RECMGR(&op, &status, block.data(), data, &length, key, &key_number, &arg, &arg);
    return status;
  }
};

inline std::string path44(std::string_view path) {
  std::string out(path);
  out.resize(44, ' ');
  return out;
}

// Operation i of the branch: dates from 2026-01-01, so many a day that the year holds them all;
// currencies 840, 978 and 826 in turn; purchases and sales alternating.
inline std::string operation(std::uint64_t i, std::uint64_t per_day) {
  static const char* const kCurrencies[] = {"840", "978", "826"};
  std::string r(ea::kLength, ' ');
  const cambio::fields::Record w(r.data(), r.size());
  const std::uint64_t day = i / per_day;
  char date[16];
  std::snprintf(date, sizeof date, "2026%02llu%02llu",
                static_cast<unsigned long long>(day / 28 % 12 + 1),
                static_cast<unsigned long long>(day % 28 + 1));
  char movement[8];
  std::snprintf(movement, sizeof movement, "%04llu", static_cast<unsigned long long>(i % 10000));
  cambio::fields::write(w, ea::operation_branch, "0001");
  cambio::fields::write(w, cambio::fields::as_text(ea::operation_date), date);
  cambio::fields::write(w, cambio::fields::as_text(ea::currency_code), kCurrencies[i % 3]);
  cambio::fields::write(w, cambio::fields::as_text(ea::operation_type), i % 2 ? "02" : "01");
  cambio::fields::write(w, cambio::fields::as_text(ea::movement_number), movement);
  const auto cents = static_cast<std::int64_t>(10000 + (i * 7919) % 1000000);
  cambio::fields::write(w, ea::foreign_amount, cambio::fields::Decimal::from_units(cents, 2));
  cambio::fields::write(w, ea::exchange_rate,
                        cambio::fields::Decimal::from_units(370000 + i % 10000, 5));
  cambio::fields::write(w, ea::local_amount,
                        cambio::fields::Decimal::from_units(cents * 37 / 10, 2));
  cambio::fields::write(w, ea::customer_name, "CLIENTE DE PRUEBA");
  cambio::fields::write(w, ea::operation_state, "1");
  return r;
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace cambio::bench

#endif  // CAMBIO_BENCH_BRANCH_OPERATIONS_HPP_
