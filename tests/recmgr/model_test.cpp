// A long random run of Insert, Update, Delete and Gets on the operations layout (key 0 unique,
// keys 1 to 4 with duplicates), checked after every step against a small in-memory model: per
// key an ordered set of (key value, record id), ids given in insertion order.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

using Entry = std::pair<Bytes, std::uint64_t>;  // key value, record id
// Paired with a key value, this sorts after every entry of that value, so upper_bound({value,
// kMaxId}) steps over all its duplicates at once.
constexpr std::uint64_t kMaxId = std::numeric_limits<std::uint64_t>::max();

// Predicts the status and record of each call. Every record is in records_ once and in each key's
// set once, under the same id; add and erase keep the two in step. The cursor stands for the
// position of one handle, so the model follows a single RecordFile.
class Model {
 public:
  // keys_ takes its size from the member layout_, since the parameter has been moved from by then.
  // This needs layout_ to be declared before keys_.
  explicit Model(Layout layout) : layout_(std::move(layout)), keys_(layout_.keys.size()) {}

  // kOn allows every operation. kDeleted still allows Get Next and Get Previous, from the place
  // the record had. kNone follows a Get that failed. kUnknown follows a refused duplicate: the
  // model makes no claim about the position, and the test avoids operations that depend on it.
  enum class Cursor { kNone, kOn, kDeleted, kUnknown };

  // What the record manager must answer; `found` is the id of the record a Get finds.
  struct Expect {
    int status = 0;
    // Insert and Update give their record's id here too; Delete and every failure leave it empty.
    std::optional<std::uint64_t> found;
  };

  // Looks only at keys that admit no duplicates. `except` is the id of the record being updated,
  // so that keeping its own key value is no clash.
  bool clashes(const Bytes& record, std::optional<std::uint64_t> except) const {
    for (int k = 0; k < key_count(); ++k) {
      if (layout_.duplicates(k)) continue;
      const Bytes value = layout_.key_of(record, k);
      auto it = keys_[index(k)].lower_bound({value, 0});
      for (; it != keys_[index(k)].end() && it->first == value; ++it)
        if (!except || it->second != *except) return true;
    }
    return false;
  }

  // The clash is checked before an id is taken, so a refused Insert changes nothing but the
  // cursor.
  Expect insert(const Bytes& record, int key) {
    if (clashes(record, std::nullopt)) {
      cursor_ = Cursor::kUnknown;
      return {kDuplicateKey, {}};
    }
    const std::uint64_t id = next_id_++;
    add(id, record);
    set_on(key, id);
    return {kOk, id};
  }

  // The record keeps its id, and with it its place among duplicates: if ids 3, 7 and 9 share a
  // value and 7 changes to one held by 2 and 8, it lands between those two.
  Expect update(const Bytes& record) {
    if (cursor_ != Cursor::kOn) return {kInvalidPositioning, {}};
    if (clashes(record, cursor_id_)) {
      cursor_ = Cursor::kUnknown;
      return {kDuplicateKey, {}};
    }
    const std::uint64_t id = cursor_id_;
    // The old entries must go first, because erase works out their key values from the stored
    // record, which add overwrites.
    erase(id);
    add(id, record);
    set_on(cursor_key_, id);
    return {kOk, id};
  }

  // Only the state changes: the cursor's key, value and id stay, so that Get Next and Get Previous
  // can go on from the gap. A second Delete, or an Update, then answers kInvalidPositioning.
  Expect remove() {
    if (cursor_ != Cursor::kOn) return {kInvalidPositioning, {}};
    erase(cursor_id_);
    cursor_ = Cursor::kDeleted;
    return {kOk, {}};
  }

  Expect get(int op, int key, const Bytes& value) {
    const auto& set = keys_[index(key)];
    std::optional<Entry> found;
    // The entry just before an iterator, or none at the start of the set, where std::prev would be
    // undefined.
    auto before = [&](std::set<Entry>::const_iterator it) -> std::optional<Entry> {
      if (it == set.begin()) return std::nullopt;
      return *std::prev(it);
    };
    auto at = [&](std::set<Entry>::const_iterator it) -> std::optional<Entry> {
      if (it == set.end()) return std::nullopt;
      return *it;
    };
    int not_found = kEndOfFile;
    // With entries (A,1), (A,4) and (B,2), Greater or Equal A finds (A,1), Greater A finds (B,2),
    // and both Less B and Less or Equal A find (A,4): going down, the last of the duplicates comes
    // first.
    switch (op) {
      case RECMGR_OP_GET_EQUAL:
        found = at(set.lower_bound({value, 0}));
        // lower_bound lands on the next higher value when the one asked for is absent, and that is
        // no match for Get Equal.
        if (found && found->first != value) found.reset();
        not_found = kKeyNotFound;
        break;
      case RECMGR_OP_GET_GREATER_OR_EQUAL:
        found = at(set.lower_bound({value, 0}));
        break;
      case RECMGR_OP_GET_GREATER:
        found = at(set.upper_bound({value, kMaxId}));
        break;
      case RECMGR_OP_GET_LESS:
        found = before(set.lower_bound({value, 0}));
        break;
      case RECMGR_OP_GET_LESS_OR_EQUAL:
        found = before(set.upper_bound({value, kMaxId}));
        break;
      case RECMGR_OP_GET_FIRST:
        found = at(set.begin());
        break;
      case RECMGR_OP_GET_LAST:
        found = before(set.end());
        break;
      case RECMGR_OP_GET_NEXT:
      case RECMGR_OP_GET_PREVIOUS:
        if (cursor_ != Cursor::kOn && cursor_ != Cursor::kDeleted) {
          cursor_ = Cursor::kNone;
          return {kInvalidPositioning, {}};
        }
        if (key != cursor_key_) {
          cursor_ = Cursor::kNone;  // a Get that fails leaves no current record
          return {kDifferentKeyNumber, {}};
        }
        // Both bounds leave out the current entry and neither needs it to be in the set. With
        // (A,4) deleted from the entries above, Next still finds (B,2) and Previous (A,1).
        found = op == RECMGR_OP_GET_NEXT ? at(set.upper_bound({cursor_value_, cursor_id_}))
                                         : before(set.lower_bound({cursor_value_, cursor_id_}));
        break;
      default:
        ADD_FAILURE() << "no model of op " << op;
    }
    if (!found) {
      cursor_ = Cursor::kNone;
      return {not_found, {}};
    }
    set_on(key, found->second);
    return {kOk, found->second};
  }

  Cursor cursor() const { return cursor_; }
  int cursor_key() const { return cursor_key_; }
  std::uint64_t cursor_id() const { return cursor_id_; }
  void forget_cursor() { cursor_ = Cursor::kUnknown; }
  void no_cursor() { cursor_ = Cursor::kNone; }
  const std::map<std::uint64_t, Bytes>& records() const { return records_; }
  const Bytes& record(std::uint64_t id) const { return records_.at(id); }
  // The records in the order of a key.
  std::vector<Bytes> in_order(int key) const {
    std::vector<Bytes> out;
    for (const Entry& entry : keys_[index(key)]) out.push_back(records_.at(entry.second));
    return out;
  }
  int key_count() const { return static_cast<int>(keys_.size()); }

 private:
  static std::size_t index(int key) { return static_cast<std::size_t>(key); }
  // The id must have no entries yet: a second add would replace the record but leave its old key
  // entries in the sets.
  void add(std::uint64_t id, const Bytes& record) {
    records_[id] = record;
    for (int k = 0; k < key_count(); ++k) keys_[index(k)].insert({layout_.key_of(record, k), id});
  }
  void erase(std::uint64_t id) {
    const Bytes record = records_.at(id);
    for (int k = 0; k < key_count(); ++k) keys_[index(k)].erase({layout_.key_of(record, k), id});
    records_.erase(id);
  }
  // Reads the record to copy its key value, so the id has to be in records_ already.
  void set_on(int key, std::uint64_t id) {
    cursor_ = Cursor::kOn;
    cursor_key_ = key;
    cursor_id_ = id;
    cursor_value_ = layout_.key_of(records_.at(id), key);
  }

  Layout layout_;
  std::vector<std::set<Entry>> keys_;
  std::map<std::uint64_t, Bytes> records_;
  // Ids start at 1 so that {value, 0} sorts before every real entry of a value.
  std::uint64_t next_id_ = 1;
  Cursor cursor_ = Cursor::kNone;
  int cursor_key_ = 0;
  std::uint64_t cursor_id_ = 0;
  Bytes cursor_value_;
};

// Records from a small set of values, so that keys collide often.
class RecordMaker {
 public:
  explicit RecordMaker(std::mt19937& random) : random_(random) {}

  // Key 0 can take 3 * 2 * 2 * 2 * 41 = 984 values, which is also the most records the file can
  // hold while that key is unique. Bytes from 0x80 up sort after the digits and letters only if
  // keys compare as unsigned. The split literals keep a hex escape from swallowing the characters
  // after it.
  Bytes make() {
    Operation op;
    op.branch = pick<std::string>({"0001", "0002",
                                   "\xC1"
                                   "001"});
    op.date = pick<std::int64_t>({20240101, 20240102});
    op.currency = pick<std::int64_t>({978, 840});
    op.type = pick<std::int64_t>({1, 2});
    op.movement = number(0, 40);
    op.document_type = pick<std::string>({"DN", "PA"});
    op.document_number = pick<std::string>({"A1", "A2", "\x80X", "\xFFZ"});
    op.customer_name = pick<std::string>({"ANA",
                                          "\x7F"
                                          "BOB",
                                          "\xD1"
                                          "ANDU",
                                          "ANA B"});
    op.transaction = number(0, 3);
    op.foreign_cents = number(0, 999999);
    op.local_cents = number(0, 999999);
    op.state = pick<std::string>({"1", "2"});
    return operation_record(op);
  }

  // A change of `record` in its non-key bytes only, or in its keys too.
  Bytes change(const Bytes& record) {
    if (number(0, 1) == 0) {
      Bytes changed = record;
      Operation op;
      op.foreign_cents = number(0, 999999);
      const Bytes other = operation_record(op);
      changed.replace(21, 8, other.substr(21, 8));  // foreign-amount: in no key
      // The state byte lies in no key segment either, so this branch cannot cause a duplicate key.
      changed[143] = static_cast<char>('1' + number(0, 1));
      return changed;
    }
    return make();
  }

  // Both ends are included: number(0, 40) has 41 outcomes.
  int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  template <typename T>
  T pick(std::initializer_list<T> values) {
    // The list must not be empty, or the upper end of the range would be -1.
    return *(values.begin() + number(0, static_cast<int>(values.size()) - 1));
  }

 private:
  // Held by reference, so the generator has to outlive the maker.
  std::mt19937& random_;
};

std::string op_name(int op) {
  switch (op) {
    case RECMGR_OP_INSERT:
      return "Insert";
    case RECMGR_OP_UPDATE:
      return "Update";
    case RECMGR_OP_DELETE:
      return "Delete";
    case RECMGR_OP_GET_EQUAL:
      return "Get Equal";
    case RECMGR_OP_GET_NEXT:
      return "Get Next";
    case RECMGR_OP_GET_PREVIOUS:
      return "Get Previous";
    case RECMGR_OP_GET_GREATER:
      return "Get Greater";
    case RECMGR_OP_GET_GREATER_OR_EQUAL:
      return "Get Greater or Equal";
    case RECMGR_OP_GET_LESS:
      return "Get Less";
    case RECMGR_OP_GET_LESS_OR_EQUAL:
      return "Get Less or Equal";
    case RECMGR_OP_GET_FIRST:
      return "Get First";
    case RECMGR_OP_GET_LAST:
      return "Get Last";
    default:
      return std::to_string(op);
  }
}

using ModelTest = RecmgrTest;

TEST_F(ModelTest, ARandomRunAgreesWithTheModelAtEveryStep) {
  const Layout layout = operations_layout_unique_key0();
  RecordFile file(layout);
  ASSERT_EQ(file.create(kOperationsPath), kOk);
  // Accelerated: the run checks what the answers are, not what survives a crash.
  ASSERT_EQ(file.open(kOperationsPath, RECMGR_MODE_ACCELERATED), kOk);
  Model model(layout);
  // The fixed seed gives the same generator output in each run; how the distribution maps it to
  // numbers is up to the standard library.
  std::mt19937 random(149224);
  RecordMaker maker(random);
  constexpr int kSteps = 4000;
  int counts[3] = {0, 0, 0};  // answers 0, 5, other

  for (int step = 0; step < kSteps; ++step) {
    const bool positioned =
        model.cursor() == Model::Cursor::kOn || model.cursor() == Model::Cursor::kDeleted;
    const bool known = model.cursor() != Model::Cursor::kUnknown;
    int roll = maker.number(0, 99);
    // Get Next and Get Previous are ruled out below as well, so from an unknown position only
    // Inserts and Gets that need no position are drawn, until one of them settles it.
    if (!known && roll >= 30 && roll < 55) roll = maker.number(55, 99);  // no Update or Delete
    int op = 0;
    if (roll < 30) {
      op = RECMGR_OP_INSERT;
    } else if (roll < 45) {
      op = RECMGR_OP_UPDATE;
    } else if (roll < 55) {
      op = RECMGR_OP_DELETE;
    } else if (roll < 75 && known) {
      // With a known position, rolls 55 to 67 give Get Next and 68 to 74 Get Previous.
      op = roll < 68 ? RECMGR_OP_GET_NEXT : RECMGR_OP_GET_PREVIOUS;
    } else {
      op = maker.pick<int>({RECMGR_OP_GET_EQUAL, RECMGR_OP_GET_EQUAL, RECMGR_OP_GET_GREATER,
                            RECMGR_OP_GET_GREATER_OR_EQUAL, RECMGR_OP_GET_LESS,
                            RECMGR_OP_GET_LESS_OR_EQUAL, RECMGR_OP_GET_FIRST, RECMGR_OP_GET_LAST});
    }
    int key = maker.number(0, 4);
    // Eight times in ten the Get stays on the cursor's key; otherwise the random key stands and
    // usually brings out kDifferentKeyNumber.
    if ((op == RECMGR_OP_GET_NEXT || op == RECMGR_OP_GET_PREVIOUS) && positioned &&
        maker.number(0, 9) < 8)
      key = model.cursor_key();

    SCOPED_TRACE("step " + std::to_string(step) + ": " + op_name(op) + " on key " +
                 std::to_string(key));
    Model::Expect expect;
    Got got;
    if (op == RECMGR_OP_INSERT) {
      const Bytes record = maker.make();
      expect = model.insert(record, key);
      got.status = file.insert(record, key);
      if (expect.status == kOk) {
        ASSERT_EQ(file.key(), layout.key_of(record, key));
      }
    } else if (op == RECMGR_OP_UPDATE) {
      const int current_key = model.cursor_key();
      // Mostly the record the handle is on, changed in place or in its keys.
      const Bytes record = model.cursor() == Model::Cursor::kOn
                               ? maker.change(model.record(model.cursor_id()))
                               : maker.make();
      expect = model.update(record);
      got.status = file.update(record, current_key);
      if (expect.status == kOk) {
        ASSERT_EQ(file.key(), layout.key_of(record, current_key));
      }
    } else if (op == RECMGR_OP_DELETE) {
      expect = model.remove();
      // The model has already removed its record, but its remove leaves the cursor's key number as
      // it was.
      got.status = file.remove(model.cursor_key());
    } else {
      Bytes value;
      if (op != RECMGR_OP_GET_FIRST && op != RECMGR_OP_GET_LAST && op != RECMGR_OP_GET_NEXT &&
          op != RECMGR_OP_GET_PREVIOUS) {
        // A key value of a record in the file, or of a record that may not be there.
        const auto& records = model.records();
        // Two times in three the value comes from a record in the file; the rest are new ones that
        // may match nothing.
        if (!records.empty() && maker.number(0, 2) > 0) {
          auto it = records.begin();
          std::advance(it, maker.number(0, static_cast<int>(records.size()) - 1));
          value = layout.key_of(it->second, key);
        } else {
          value = layout.key_of(maker.make(), key);
        }
      }
      expect = model.get(op, key, value);
      got = file.get(op, key, value);
      // `found` may be read only if the model expects success; a disagreement in status is
      // reported by the common check below.
      if (expect.status == kOk && got.status == kOk) {
        ASSERT_EQ(got.record, model.record(*expect.found));
        ASSERT_EQ(got.key, layout.key_of(got.record, key));
        ASSERT_EQ(got.data_len, 149);
      }
    }
    // Stops at the first disagreement, since after it the file and the model no longer hold the
    // same state.
    ASSERT_EQ(got.status, expect.status);
    ++counts[got.status == kOk ? 0 : got.status == kDuplicateKey ? 1 : 2];

    // True at steps 249, 499 and so on up to 3999, the last one, so the run ends with a full
    // check.
    if (step % 250 == 249) {
      SCOPED_TRACE("full check");
      ASSERT_EQ(stat_count(file), static_cast<long long>(model.records().size()));
      for (int k = 0; k < 5; ++k) ASSERT_EQ(walk(file, k), model.in_order(k)) << "key " << k;
      // The walks used this same handle and moved it, so the model drops its cursor too.
      model.no_cursor();
    }
  }
  // The run went through every kind of answer.
  EXPECT_GT(counts[0], kSteps / 3);
  // These floors keep the run from passing without having met enough clashes, failed Gets and
  // stored records.
  EXPECT_GT(counts[1], 20);
  EXPECT_GT(counts[2], 100);
  EXPECT_GT(model.records().size(), 20u);
  ASSERT_EQ(file.close(), kOk);

  // A new handle after the close checks that every key's order is in the file itself and not just
  // in the state of the first handle.
  RecordFile reopened(layout);
  ASSERT_EQ(reopened.open(kOperationsPath, RECMGR_MODE_READ_ONLY), kOk);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(walk(reopened, k), model.in_order(k)) << "key " << k;
}

}  // namespace
}  // namespace cambio::testing::recmgr
