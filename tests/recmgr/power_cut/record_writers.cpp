/*
 * Inserts numbered records into one record file until the process is killed or refused, and
 * afterwards checks which of the logged records the file still holds. The file must exist before
 * run_writer opens it. A writer logs a number only after the insert, or the transaction around it,
 * has answered ok, so the log never runs ahead of the record manager. check_record_file takes the
 * numbers back through read_writer_log and compares file and expectation byte by byte, which works
 * because writer_record builds the same bytes from the same branch and number.
 */
#include "tests/recmgr/power_cut/record_writers.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "cambio/runtime.h"
#include "tests/recmgr/layouts.hpp"

namespace cambio::testing::power_cut {
namespace {

using recmgr::Bytes;
using recmgr::RecordFile;

// An append-only log on the host's disk.
class Log {
 public:
  explicit Log(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {}
  ~Log() {
    if (fd_ >= 0) ::close(fd_);
  }
  // The destructor closes the descriptor, so a copy would close it a second time.
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;
  bool ok() const { return fd_ >= 0; }
  // One write, so that a kill never leaves half a line behind a line.
  void append(const std::string& lines) const {
    std::size_t done = 0;
    while (done < lines.size()) {
      const ssize_t wrote = ::write(fd_, lines.data() + done, lines.size() - done);
      if (wrote <= 0) return;
      done += static_cast<std::size_t>(wrote);
    }
  }

 private:
  int fd_;
};

// The "# " in front keeps the note apart from record numbers, and read_writer_log cuts off exactly
// those two characters. The result 3 becomes the writer's exit code, distinct from the 2 of a log
// that could not be opened.
int refused(const Log& log, int status, std::int64_t n) {
  log.append("# status " + std::to_string(status) + " at record " + std::to_string(n) + "\n");
  return 3;
}

// Inserts until refused; a writer that cannot get in (84) tries again.
int insert_one(RecordFile& file, const Bytes& record) {
  int status = RECMGR_STATUS_RECORD_LOCKED;
  while (status == RECMGR_STATUS_RECORD_LOCKED) status = file.insert(record);
  return status;
}

void pause_up_to(std::mt19937_64& random, unsigned microseconds) {
  std::this_thread::sleep_for(std::chrono::microseconds(random() % microseconds));
}

int write_single_inserts(RecordFile& file, const Writer& writer, const Log& log) {
  std::mt19937_64 random(writer.seed);
  // Starting at 0 makes the first insert end a burst at once and draw the next length. A draw of 3
  // then gives three inserts before the next pause.
  std::int64_t burst_left = 0;
  for (std::int64_t n = 0;; ++n) {
    const int status = insert_one(file, writer_record(writer.branch, n));
    if (status != recmgr::kOk) return refused(log, status, n);
    // A kill between the insert and this line leaves a record in the file that no log names; the
    // check looks up logged numbers only, so it is not counted.
    log.append(std::to_string(n) + "\n");
    if (writer.kind == WriterKind::kAccelerated) {
      // Bursts of unsynced commits, with short pauses in which the synced writers get in.
      if (--burst_left <= 0) {
        burst_left = static_cast<std::int64_t>(1 + random() % 300);
        pause_up_to(random, 3000);
      }
    } else if (random() % 2 == 0) {
      // A synced writer pauses now and then, so that a burst of unsynced commits runs between
      // two of its commits.
      pause_up_to(random, 4000);
    }
  }
}

int write_transactions(RecordFile& file, const Writer& writer, const Log& log) {
  std::mt19937_64 random(writer.seed);
  std::int64_t next = 0;
  for (;;) {
    // Two to six records.
    const auto size = static_cast<std::int64_t>(2 + random() % 5);
    int status = RECMGR_STATUS_RECORD_LOCKED;
    while (status == RECMGR_STATUS_RECORD_LOCKED) {
      status = file.call(RECMGR_OP_BEGIN_TRANSACTION);
      if (status != recmgr::kOk) return refused(log, status, next);
      for (std::int64_t n = next; n < next + size && status == recmgr::kOk; ++n)
        status = file.insert(writer_record(writer.branch, n));
      if (status != recmgr::kOk) {
        // The abort's own status is dropped so that the insert's decides: 84 goes round again with
        // the same numbers, anything else leaves the loop and is noted below.
        file.call(RECMGR_OP_ABORT_TRANSACTION);
        continue;
      }
      status = file.call(RECMGR_OP_END_TRANSACTION);
    }
    if (status != recmgr::kOk) return refused(log, status, next);
    // The numbers are logged together, and only after End Transaction, since until then none of
    // the batch is acknowledged.
    std::string lines;
    for (std::int64_t n = next; n < next + size; ++n) lines += std::to_string(n) + "\n";
    log.append(lines);
    next += size;
    // As a synced writer, a pause now and then lets a burst of unsynced commits in.
    if (random() % 2 == 0) pause_up_to(random, 4000);
  }
}

}  // namespace

Bytes writer_record(const std::string& branch, std::int64_t n) {
  static const char* const kNames[] = {"ANA", "BRUNO", "CARLA", "DAVID", "ELENA"};
  recmgr::Operation op;
  op.branch = branch;
  // Key 0 (branch, date, currency, type, movement) holds n in the date and the movement.
  op.date = n / 10000;
  // For n = 123456 the date is 12 and the movement 3456, so no two numbers share a key within a
  // branch.
  op.movement = n % 10000;
  // 7919 shares no factor with 100000, so document numbers repeat only after 100000 records; n = 3
  // gives D23757.
  op.document_number = "D" + std::to_string((n * 7919) % 100000);
  op.customer_name = std::string(kNames[n % 5]) + " " + std::to_string(n % 1000);
  op.transaction = n % 1000000;
  op.foreign_cents = 100 + n;
  return recmgr::operation_record(op);
}

int create_record_file(const std::filesystem::path& root) {
  rt_set_root(root.c_str());
  RecordFile file(recmgr::operations_layout());
  return file.create(kRecordFile);
}

int run_writer(const std::filesystem::path& root, const Writer& writer) {
  rt_set_root(root.c_str());
  // Opened before the record file, so that a refused open can be noted too.
  const Log log(writer.log);
  if (!log.ok()) return 2;
  RecordFile file(recmgr::operations_layout());
  const int mode =
      writer.kind == WriterKind::kAccelerated ? RECMGR_MODE_ACCELERATED : RECMGR_MODE_NORMAL;
  if (const int status = file.open(kRecordFile, mode); status != recmgr::kOk)
    return refused(log, status, 0);
  return writer.kind == WriterKind::kTransaction ? write_transactions(file, writer, log)
                                                 : write_single_inserts(file, writer, log);
}

WriterLog read_writer_log(const std::filesystem::path& log) {
  WriterLog out;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      out.notes.push_back(line.substr(2));
    } else if (!in.eof()) {  // a last line without its end was never completed
      // Without the end-of-file test, a "1234" cut short to "12" would count as record 12.
      out.written.push_back(std::stoll(line));
    }
  }
  return out;
}

int check_record_file(const std::filesystem::path& root, const std::vector<Writer>& writers,
                      const std::filesystem::path& result) {
  rt_set_root(root.c_str());
  std::ofstream out(result);
  const recmgr::Layout layout = recmgr::operations_layout();
  RecordFile file(layout);
  const int opened = file.open(kRecordFile, RECMGR_MODE_NORMAL);
  out << "open=" << opened << "\n";
  for (const Writer& writer : writers) {
    const WriterLog log = read_writer_log(writer.log);
    long found = 0;
    int shown = 0;
    int other_status = 0;  // the first status of a Get other than 0 and 4
    std::ostringstream missing;
    for (const std::int64_t n : log.written) {
      bool there = false;
      if (opened == recmgr::kOk) {
        const Bytes record = writer_record(writer.branch, n);
        const recmgr::Got got = file.get(RECMGR_OP_GET_EQUAL, 0, layout.key_of(record, 0));
        // A record found under the right key but with other bytes counts as missing, while the
        // Get's status stays 0.
        there = got.status == recmgr::kOk && got.record == record;
        if (other_status == 0 && got.status != recmgr::kOk && got.status != recmgr::kKeyNotFound)
          other_status = got.status;
      }
      if (there) {
        ++found;
      } else if (shown++ < 5) {
        // Only the first five are listed: 7 and 9 missing gives "7 9".
        missing << (shown > 1 ? " " : "") << n;
      }
    }
    out << writer.branch << ".logged=" << log.written.size() << "\n"
        << writer.branch << ".found=" << found << "\n"
        << writer.branch << ".missing=" << missing.str() << "\n"
        << writer.branch << ".get_status=" << other_status << "\n";
  }
  if (opened == recmgr::kOk) file.close();
  // Flushed first, so that a failed write shows in the stream's state and so in the result.
  out.flush();
  return out ? 0 : 2;
}

}  // namespace cambio::testing::power_cut
