// verify: every key table agrees with the records, as far as the record manager shows them. A
// walk of each key (Get First, Get Next) and a walk of the whole file in insertion order (Step
// Next) must each give Stat's number of records; every key value returned is the key's bytes
// in the record it comes with; the values come in order, each greater than the one before on a
// unique key; and every record position seen on one walk is seen on every other.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "apps/cambio-files/commands.hpp"
#include "apps/cambio-files/counted.hpp"
#include "apps/cambio-files/failure.hpp"
#include "apps/cambio-files/record_file.hpp"
#include "apps/cambio-files/record_text.hpp"
#include "apps/cambio-files/status_words.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::files {
namespace {

// One walk through the file, on a key or in insertion order.
struct Walk {
  // Opens every finding about the walk. compare_positions also tests whether it starts with "key"
  // to choose between "on" and "in", so a new kind of walk must fit that test.
  std::string name;  // "key 1", "insertion order"
  // In the order walked, repeats included, until compare_positions sorts the list and drops the
  // repeats.
  std::vector<std::uint32_t> positions;
};

// Writes each finding as soon as it is made and keeps only their number, from which run_verify
// chooses its closing line and exit code.
class Findings {
 public:
  // Both arguments are held by reference and must outlive the object.
  explicit Findings(std::ostream& out, const std::string& file) : out_(out), file_(file) {}
  template <typename... Args>
  void add(fmt::format_string<Args...> format, Args&&... args) {
    // The message goes through terminal_text after formatting, so that names and key values put
    // into it are covered as well as the fixed words.
    out_ << rt::terminal_text(file_) << ": "
         << rt::terminal_text(fmt::format(format, std::forward<Args>(args)...)) << '\n';
    ++count_;
  }
  std::size_t count() const { return count_; }

 private:
  std::ostream& out_;
  const std::string& file_;
  std::size_t count_ = 0;
};

std::string quoted(std::string_view bytes) { return "\"" + escape_record(bytes) + "\""; }

// Key values compare as unsigned bytes.
int compare_keys(std::string_view a, std::string_view b) {
  // The common length decides first, and on a tie the shorter value comes first: "AB" against
  // "ABC" ties over two bytes and gives -1.
  const int head = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (head != 0) return head;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The position of the current record, or a finding and false.
bool current_position(RecordFile& records, const std::string& walk, std::uint64_t number,
                      Findings& findings, std::uint32_t& position) {
  // The number serves the message only. On false the callers give up their walk at once and skip
  // walk_end, so the break is not reported a second time as a stopped walk; compare_count still
  // judges the records reached.
  const int status = records.get_position(position);
  if (status == RECMGR_STATUS_OK) return true;
  findings.add("{}: Get Position of record {} of the walk answered {}", walk, number,
               describe_status(status));
  return false;
}

// End of file is the one status that ends a walk without a finding, also when it answers the very
// first call, as on an empty file. Any other status is reported with the number of records reached
// before it.
void walk_end(int status, const Walk& walk, Findings& findings) {
  if (status == RECMGR_STATUS_END_OF_FILE) return;
  findings.add("{}: the walk stops after {}: {}", walk.name,
               counted(walk.positions.size(), "record"), describe_status(status));
}

// Starts at the lowest position any key shows: with no Step First, a record that no key holds
// and that was inserted before every other cannot be reached.
Walk walk_insertion_order(RecordFile& records, const std::vector<Walk>& key_walks,
                          Findings& findings) {
  Walk walk{"insertion order", {}};
  std::optional<std::uint32_t> lowest;
  for (const Walk& key_walk : key_walks) {
    for (const std::uint32_t position : key_walk.positions)
      lowest = lowest ? std::min(*lowest, position) : position;
  }
  // No key walk showed a record, so there is nowhere to start. The empty walk is no finding here;
  // compare_count holds it against Stat's count.
  if (!lowest) return walk;
  // Sets the place from which Step Next goes on. If it fails, the loop is skipped and walk_end
  // reports a stop after no records.
  int status = records.get_direct(*lowest, 0);
  while (status == RECMGR_STATUS_OK) {
    std::uint32_t position = 0;
    if (!current_position(records, walk.name, walk.positions.size() + 1, findings, position))
      return walk;
    walk.positions.push_back(position);
    status = records.step_next();
  }
  walk_end(status, walk, findings);
  return walk;
}

// k must be a valid index into spec.keys. Findings about a value or its order do not end the walk,
// so one damaged record does not hide those after it.
Walk walk_key(RecordFile& records, const FileSpec& spec, int k, Findings& findings) {
  const Key& key = spec.keys[static_cast<std::size_t>(k)];
  Walk walk{fmt::format("key {}", k), {}};
  std::string previous;
  std::uint32_t previous_position = 0;
  int status = records.get(RECMGR_OP_GET_FIRST, k);
  while (status == RECMGR_STATUS_OK) {
    std::uint32_t position = 0;
    if (!current_position(records, walk.name, walk.positions.size() + 1, findings, position))
      return walk;
    // Two sources are compared: the key value the record manager returned with the record, and the
    // value key_value builds from the record's own bytes. It gives none when the record is too
    // short.
    const std::string value(records.key(key.length));
    const std::optional<std::string> held = key_value(key, records.record());
    if (!held) {
      findings.add("{}: the record at position {} is {} bytes long, too short to hold the key",
                   walk.name, position, records.record().size());
    } else if (*held != value) {
      findings.add("{}: the record at position {} comes with the key value {} but holds {}",
                   walk.name, position, quoted(value), quoted(*held));
    }
    // The first record has none before it to compare with. Order is judged on the returned values,
    // not on those held in the records.
    if (!walk.positions.empty()) {
      const int order = compare_keys(previous, value);
      // Equal values pass on a key that allows duplicates and are a finding on a unique one.
      if (order > 0) {
        findings.add(
            "{}: the record at position {} is out of order: its key value {} comes "
            "after {} of the record at position {}",
            walk.name, position, quoted(value), quoted(previous), previous_position);
      } else if (order == 0 && !key.duplicates) {
        findings.add(
            "{}: the record at position {} repeats the unique key value {} of the "
            "record at position {}",
            walk.name, position, quoted(value), previous_position);
      }
    }
    walk.positions.push_back(position);
    // Moves on even after a finding, so each value is judged against its direct neighbour. For A,
    // C, B, C only B is reported: it follows C, and the last C is greater than B.
    previous = value;
    previous_position = position;
    status = records.get(RECMGR_OP_GET_NEXT, k);
  }
  walk_end(status, walk, findings);
  return walk;
}

// Must run before compare_positions, which drops repeated positions: a record met twice has to
// count twice here. At 0xFFFFFFFF Stat's count is only a lower bound, so a walk that gives at
// least that many agrees.
void compare_count(const Walk& walk, std::uint32_t stat_count, Findings& findings) {
  const std::uint64_t walked = walk.positions.size();
  const bool agrees = stat_count == 0xFFFFFFFFu ? walked >= stat_count : walked == stat_count;
  if (!agrees)
    findings.add("{}: the walk gives {}; Stat counts {}", walk.name, counted(walked, "record"),
                 stat_count);
}

// Three names read "a, b and c", two read "a and b", and one stands alone.
std::string list_names(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += names[i];
  }
  return list;
}

// Sorts and thins each walk in place, so the order walked is lost afterwards. The sorting is
// needed by adjacent_find, unique and binary_search below.
void compare_positions(std::vector<Walk>& walks, Findings& findings) {
  std::vector<std::uint32_t> all;
  for (Walk& walk : walks) {
    std::sort(walk.positions.begin(), walk.positions.end());
    for (auto it = walk.positions.begin();
         (it = std::adjacent_find(it, walk.positions.end())) != walk.positions.end();) {
      findings.add("{}: the record at position {} comes more than once", walk.name, *it);
      // Jumps past the whole run of equal positions, so 5, 5, 5, 9 gives one finding for 5, not
      // two.
      it = std::upper_bound(it, walk.positions.end(), *it);
    }
    walk.positions.erase(std::unique(walk.positions.begin(), walk.positions.end()),
                         walk.positions.end());
    all.insert(all.end(), walk.positions.begin(), walk.positions.end());
  }
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  // Each position here came from at least one walk, so holding is never empty and a finding can
  // name where the record was seen.
  for (const std::uint32_t position : all) {
    std::vector<std::string> holding;
    std::vector<const Walk*> missing;
    for (const Walk& walk : walks) {
      if (std::binary_search(walk.positions.begin(), walk.positions.end(), position)) {
        holding.push_back((walk.name.starts_with("key") ? "on " : "in ") + walk.name);
      } else {
        missing.push_back(&walk);
      }
    }
    for (const Walk* walk : missing)
      findings.add("{}: misses the record at position {}, seen {}", walk->name, position,
                   list_names(holding));
  }
}

}  // namespace

int run_verify(const std::string& file, std::ostream& out) {
  RecordFile records(file);
  records.open_or_fail(RECMGR_MODE_READ_ONLY);
  const FileSpec spec = records.stat();
  Findings findings(out, file);
  std::vector<Walk> walks;
  // The keys go first because the walk in insertion order starts from the lowest position they
  // show.
  for (std::size_t k = 0; k < spec.keys.size(); ++k)
    walks.push_back(walk_key(records, spec, static_cast<int>(k), findings));
  // Put in front, so that walks.front() below is the walk in insertion order. With no findings its
  // length is the number of records in each of the walks.
  walks.insert(walks.begin(), walk_insertion_order(records, walks, findings));
  for (const Walk& walk : walks) compare_count(walk, spec.record_count, findings);
  compare_positions(walks, findings);
  if (findings.count() == 0) {
    out << fmt::format("{}: clean: {}, {} agree{}\n", rt::terminal_text(file),
                       counted(walks.front().positions.size(), "record"),
                       counted(spec.keys.size(), "key"), spec.keys.size() == 1 ? "s" : "");
    return kExitDone;
  }
  out << fmt::format("{}: {}\n", rt::terminal_text(file),
                     counted(findings.count(), "disagreement"));
  return kExitDisagreement;
}

}  // namespace cambio::files
