// One document being written to the spool: a new text file in HOST\SPOOL\ (spool_name.hpp),
// its lines in the order they come, one text line each, bytes as they are (the host's code
// page). Fendralock writes the documents the module prints through it, and a reprint writes its
// copy the same way.
//
// begin() takes the next sequence number of the spool and makes the file, the folder first when
// it is missing. The sequence numbers are kept in HOST\SPOOL\SEQUENCE, taken under a lock of
// that file so that processes printing at the same time never share one; after 999999 they
// start again at 1. A name that is taken already (a sequence that started again) takes the next
// number. A file is never replaced, nor is a link followed.
//
// Each line reaches the file when it is written, so a document broken off by a cancel or the
// end of the process keeps the lines it had. end() closes the file; the destructor closes it
// too. Every call that fails says why in `problem`, for a person, and answers false.
#ifndef CAMBIO_HOST_PRINTING_SPOOL_DOCUMENT_HPP_
#define CAMBIO_HOST_PRINTING_SPOOL_DOCUMENT_HPP_

#include <cstddef>
#include <string>
#include <string_view>

namespace cambio::host::spool {

inline constexpr std::string_view kSequencePath = "HOST\\SPOOL\\SEQUENCE";

// A line as the spool keeps it: trailing spaces dropped, a carriage return or line feed inside
// it a space, so each line stays one line of the file.
std::string spool_line(std::string_view line);

class SpoolDocument {
 public:
  SpoolDocument() = default;
  ~SpoolDocument();
  SpoolDocument(const SpoolDocument&) = delete;
  SpoolDocument& operator=(const SpoolDocument&) = delete;

  // A new file for a document of this station, business date and document code, started at the
  // run's time. A document still open is closed first.
  bool begin(std::string_view station, std::string_view business_date,
             std::string_view document_code, std::string& problem);
  bool write_line(std::string_view line, std::string& problem);
  // Closes the file; true also when none is open.
  bool end(std::string& problem);
  // Closes the file and removes it: a document that must not be seen half written. The
  // document has no file afterwards (host_path() and file_name() empty, sequence() 0).
  void discard();

  bool is_open() const { return fd_ >= 0; }
  // The file of the document begun last, kept after end(): "HOST\SPOOL\<name>", its name, its
  // sequence number and the lines written to it. Empty and 0 before the first begin().
  const std::string& host_path() const { return host_path_; }
  const std::string& file_name() const { return file_name_; }
  int sequence() const { return sequence_; }
  std::size_t lines() const { return lines_; }

 private:
  int fd_ = -1;
  std::string file_name_;
  std::string host_path_;
  std::string path_;  // below the data root
  int sequence_ = 0;
  std::size_t lines_ = 0;
};

}  // namespace cambio::host::spool

#endif  // CAMBIO_HOST_PRINTING_SPOOL_DOCUMENT_HPP_
