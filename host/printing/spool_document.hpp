// One document being written to the spool: a new text file in HOST\SPOOL\ (spool_name.hpp),
// its lines in the order they come, one text line each, bytes as they are (the host's code
// page). Fendralock writes the documents the module prints through it, and a reprint writes its
// copy the same way.
//
// begin() takes the next sequence number of the spool (spool_sequence.hpp), which names the
// document, and makes its partial file (spool_partial.hpp), the folders first when they are
// missing; partial files that processes which ended left there are removed on the way. A name
// that is taken already (a sequence that started again) takes the next number. A file is never
// replaced, nor is a link followed.
//
// The lines go to the partial file as they come. end() syncs it and only then gives it the
// document's name in HOST\SPOOL\: a document is there whole or not at all. One that is not
// ended -- discarded, broken off by a cancel or the end of its process -- leaves nothing under
// its name. Every call that fails says why in `problem`, for a person, and answers false; the
// document then has no file left (a failed end() removes it).
#ifndef CAMBIO_HOST_PRINTING_SPOOL_DOCUMENT_HPP_
#define CAMBIO_HOST_PRINTING_SPOOL_DOCUMENT_HPP_

#include <cstddef>
#include <string>
#include <string_view>

namespace cambio::host::spool {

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
  // run's time. A document still open is discarded first: it was never ended.
  bool begin(std::string_view station, std::string_view business_date,
             std::string_view document_code, std::string& problem);
  bool write_line(std::string_view line, std::string& problem);
  // Syncs the document and puts it in place under its name; true also when none is open.
  bool end(std::string& problem);
  // Removes the document's file: a document that must not be seen half written. The document
  // has no file afterwards (host_path() and file_name() empty, sequence() 0).
  void discard();

  bool is_open() const { return fd_ >= 0; }
  // The file of the document begun last, kept after end(): "HOST\SPOOL\<name>", its name, its
  // sequence number and the lines written to it. Empty and 0 before the first begin(). The
  // name is the document's from begin() on, though the file has it only once end() is done.
  const std::string& host_path() const { return host_path_; }
  const std::string& file_name() const { return file_name_; }
  int sequence() const { return sequence_; }
  std::size_t lines() const { return lines_; }

 private:
  int fd_ = -1;
  std::string file_name_;
  std::string host_path_;
  std::string path_;          // its place below the data root
  std::string partial_path_;  // where it is written until end()
  int sequence_ = 0;
  std::size_t lines_ = 0;
};

}  // namespace cambio::host::spool

#endif  // CAMBIO_HOST_PRINTING_SPOOL_DOCUMENT_HPP_
