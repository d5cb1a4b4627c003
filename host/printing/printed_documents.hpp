// The documents Fendralock printed in this process, in the order they were begun, for the host
// program that asked for them: the spool file each one went to, whether it was printed whole,
// and why not. A program takes a mark before it has the module print and asks afterwards which
// documents came after it, so it names the spool files its own printing wrote -- never another
// process's, and without a look at the spool folder.
//
//   const std::uint64_t mark = host::spool::documents_begun();
//   ... ZUVOR08 prints the voucher ...
//   for (const host::spool::PrintedDocument& d : host::spool::documents_begun_since(mark)) ...
//
// A document that was not printed whole has no file left in the spool (Fendralock removes what
// it had written of it). The record belongs to the process and holds the last kKeptDocuments;
// a mark older than that sees the kept ones only. It may be used from several threads.
#ifndef CAMBIO_HOST_PRINTING_PRINTED_DOCUMENTS_HPP_
#define CAMBIO_HOST_PRINTING_PRINTED_DOCUMENTS_HPP_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cambio/runtime.h"

namespace cambio::host::spool {

struct PrintedDocument {
  std::string host_path;      // "HOST\SPOOL\<name>"; empty when no file could be made
  std::string document_code;  // "0138" the wide voucher, "0038" a narrow copy...
  bool ended = false;         // its end of document ("98") came
  bool whole = false;         // ended with every line written and its file closed
  std::string problem;        // why it is not whole, for a person; empty when it is
};

inline constexpr std::size_t kKeptDocuments = 64;

// How many documents were begun in this process so far: a mark for documents_begun_since.
CAMBIO_RT_API std::uint64_t documents_begun();

// The documents begun after the mark, oldest first, as they stand now.
CAMBIO_RT_API std::vector<PrintedDocument> documents_begun_since(std::uint64_t mark);

// Fendralock's side: a document begun (its spool file, empty when none could be made; its
// number in the record is returned), one of its lines or its file lost (the first problem is
// kept), and its end.
std::uint64_t note_document_begun(std::string_view host_path, std::string_view document_code);
void note_document_lost(std::uint64_t document, std::string_view problem);
void note_document_ended(std::uint64_t document);

}  // namespace cambio::host::spool

#endif  // CAMBIO_HOST_PRINTING_PRINTED_DOCUMENTS_HPP_
