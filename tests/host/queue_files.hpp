// The print queue as the position report leaves it, written for the tests through the record
// manager's own test client, byte by byte from the queue's record layouts: the job file with the
// control records of both run modes and a job record per job, the index file with a record per
// job, and a lines file per job beside the job file, named after the job (00000001.1).
#ifndef CAMBIO_TESTS_HOST_QUEUE_FILES_HPP_
#define CAMBIO_TESTS_HOST_QUEUE_FILES_HPP_

#include <string>
#include <vector>

namespace cambio::testing {

struct QueueLine {
  int page;             // zoned, 6 digits
  int line;             // zoned, 2 digits
  std::string control;  // "99", "01", "02", "03"
  std::string text;     // the host's bytes, padded to 300 with spaces
};

struct QueueJob {
  char run_mode = '1';
  int number = 1;
  std::string title;  // padded to 100
  int pages = 0, lines = 0;
  int date = 20261222;    // YYYYMMDD
  int time = 1030;        // HHMM
  std::string text_copy;  // spaces when empty
  std::vector<QueueLine> printed;
  // The lines file's host path in the job record; empty: the job file's folder and the job's
  // name, as the report makes it.
  std::string lines_file;
  bool make_lines_file = true;
};

// Record lengths of the three files; the defaults are those of the default file-location table.
struct QueueShape {
  std::string folder = "C:\\CAMBIO\\QUEUE\\";  // where HUSKA01.DAT and HUSKA03.DAT are made
  int job_length = 256;
  int line_length = 318;
  int index_length = 96;
};

// The 8-digit name of a job's lines file with its run mode: "00000001.1".
std::string lines_file_name(const QueueJob& job);

// Makes the queue files in the current data root; fails the test on any status.
void write_queue(const std::vector<QueueJob>& jobs, const QueueShape& shape = {});

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_HOST_QUEUE_FILES_HPP_
