// The operations file of the benchmarks: its layout for the record manager and the records it
// holds, made the same way by bench/cobol/indexed_bench.cob so that both sides store the same
// bytes.
//
// A record of 149 bytes (offsets from 0):
//   0  4 branch "0101".."0104"          58 30 customer name
//   4  8 date YYYYMMDD                  88 15 exchange rate
//  12  3 currency "840" or "978"       103 15 amount in local currency, cents
//  15  1 operation type C V T E        118  4 teller
//  16  5 movement number in the branch 122  6 time HHMMSS
//  21  8 customer number               128  1 state "A"
//  29 15 amount in currency, cents     129  8 "OPER" and the teller
//  44  2 channel "01" or "02"          137 12 spaces
//  46 12 account: branch and customer
// Keys (position from 1, length; every key allows duplicates and may change):
//   0: branch, date, currency, type, movement (1, 21)
//   1: branch, account (1, 4) (47, 12)
//   2: branch, account, date..movement (1, 4) (47, 12) (5, 17)
//   3: branch, name, date..movement (1, 4) (59, 30) (5, 17)
//   4: branch, currency, date, time (1, 4) (13, 3) (5, 8) (123, 6)
#ifndef CAMBIO_BENCH_OPS_RECORDS_HPP_
#define CAMBIO_BENCH_OPS_RECORDS_HPP_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "records/file_specification.hpp"

namespace cambio::bench {

inline constexpr std::size_t kRecordLength = 149;
inline constexpr int kKeyCount = 5;

struct Segment {
  std::uint16_t position;  // from 1
  std::uint16_t length;
  std::uint16_t flags;  // 1 duplicates, 2 modifiable, 16 another segment follows
};

inline const std::vector<std::vector<Segment>>& ops_keys() {
  static const std::vector<std::vector<Segment>> keys = {
      {{1, 21, 3}},
      {{1, 4, 19}, {47, 12, 3}},
      {{1, 4, 19}, {47, 12, 19}, {5, 17, 3}},
      {{1, 4, 19}, {59, 30, 19}, {5, 17, 3}},
      {{1, 4, 19}, {13, 3, 19}, {5, 8, 19}, {123, 6, 3}},
  };
  return keys;
}

inline std::size_t key_length(int key) {
  std::size_t length = 0;
  for (const Segment& segment : ops_keys()[static_cast<std::size_t>(key)]) {
    length += segment.length;
  }
  return length;
}

// The key value of a record: its segments one after another. Returns the length.
inline std::size_t extract_key(int key, const unsigned char* record, unsigned char* out) {
  std::size_t length = 0;
  for (const Segment& segment : ops_keys()[static_cast<std::size_t>(key)]) {
    std::memcpy(out + length, record + segment.position - 1, segment.length);
    length += segment.length;
  }
  return length;
}

// The file specification Create takes: 16 bytes, then 16 per segment (224 bytes here).
inline std::vector<unsigned char> ops_file_specification() {
  std::vector<records::file_specification::Segment> segments;
  for (const auto& key : ops_keys()) {
    for (const Segment& segment : key) {
      segments.push_back({static_cast<std::uint16_t>(segment.position),
                          static_cast<std::uint16_t>(segment.length),
                          static_cast<std::uint16_t>(segment.flags)});
    }
  }
  const std::string image = records::file_specification::image(
      static_cast<std::uint16_t>(kRecordLength), 4096, 32, segments);
  return {image.begin(), image.end()};
}

namespace detail {

inline void put_digits(unsigned char* out, int width, std::uint64_t value) {
  for (int at = width - 1; at >= 0; --at) {
    out[at] = static_cast<unsigned char>('0' + value % 10);
    value /= 10;
  }
}

inline bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The date day_index days after 1 January 2024, as YYYYMMDD.
inline void put_date(unsigned char* out, int day_index) {
  static constexpr std::array<int, 12> kMonthDays = {31, 28, 31, 30, 31, 30,
                                                     31, 31, 30, 31, 30, 31};
  int year = 2024;
  int month = 0;
  int day = day_index;
  for (;;) {
    const int days = kMonthDays[static_cast<std::size_t>(month)] + (month == 1 && leap_year(year));
    if (day < days) break;
    day -= days;
    if (++month == 12) {
      month = 0;
      ++year;
    }
  }
  put_digits(out, 4, static_cast<std::uint64_t>(year));
  put_digits(out + 4, 2, static_cast<std::uint64_t>(month + 1));
  put_digits(out + 6, 2, static_cast<std::uint64_t>(day + 1));
}

}  // namespace detail

// Record number i (from 0) of the operations file.
inline void make_ops_record(std::uint64_t i, unsigned char* out) {
  using detail::put_digits;
  static constexpr std::array<std::string_view, 8> kFirstNames = {
      "ANA", "CARLOS", "MARIA", "JOSE", "LUCIA", "PEDRO", "ELENA", "JAVIER"};
  static constexpr std::array<std::string_view, 8> kSurnames = {
      "GARCIA", "LOPEZ", "MARTINEZ", "SANCHEZ", "PEREZ", "GOMEZ", "FERNANDEZ", "RUIZ"};
  static constexpr std::string_view kTypes = "CVTE";

  std::memset(out, ' ', kRecordLength);
  const std::uint64_t branch = i % 4 + 1;
  const std::uint64_t customer = i * 7919 % 25000 + 1;
  const std::uint64_t amount = i * 104729 % 500000 + 100;
  const std::uint64_t teller = i % 12 + 1;
  const std::uint64_t seconds = 28800 + i * 13 % 32400;

  put_digits(out, 4, 100 + branch);
  detail::put_date(out + 4, static_cast<int>(i / 550));
  std::memcpy(out + 12, i % 5 < 3 ? "840" : "978", 3);
  out[15] = static_cast<unsigned char>(kTypes[i / 4 % 4]);
  put_digits(out + 16, 5, i / 4 + 1);
  put_digits(out + 21, 8, customer);
  put_digits(out + 29, 15, amount);
  put_digits(out + 44, 2, i % 2 + 1);
  put_digits(out + 46, 4, 100 + branch);
  put_digits(out + 50, 8, customer);
  const std::string_view first = kFirstNames[customer % 8];
  const std::string_view surname = kSurnames[customer / 8 % 8];
  std::memcpy(out + 58, first.data(), first.size());
  std::memcpy(out + 58 + first.size() + 1, surname.data(), surname.size());
  put_digits(out + 88, 15, 1000000000 + i * 31 % 100000);
  put_digits(out + 103, 15, amount * 17);
  put_digits(out + 118, 4, teller);
  put_digits(out + 122, 2, seconds / 3600);
  put_digits(out + 124, 2, seconds % 3600 / 60);
  put_digits(out + 126, 2, seconds % 60);
  out[128] = 'A';
  std::memcpy(out + 129, "OPER", 4);
  put_digits(out + 133, 4, teller);
}

}  // namespace cambio::bench

#endif  // CAMBIO_BENCH_OPS_RECORDS_HPP_
