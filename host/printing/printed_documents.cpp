/*
 * Keeps a bounded, process-wide list of printed documents, numbered from 1 in the order they
 * begin. The printing side notes a begin, then any loss, then the end under the number it was
 * given; readers get copies. One mutex guards the counter and the list, which must change
 * together.
 */
#include "host/printing/printed_documents.hpp"

#include <deque>
#include <mutex>

namespace cambio::host::spool {
namespace {

struct Record {
  std::mutex mutex;
  std::uint64_t begun = 0;
  std::deque<PrintedDocument> kept;  // documents begun-kept.size()+1 to begun, in order
};

// Never destroyed: a document may end as the process ends.
Record& record() {
  static auto* the_record = new Record;
  return *the_record;
}

// The kept document of a number, else nullptr. Called with the mutex held.
PrintedDocument* find(Record& r, std::uint64_t document) {
  // With 70 begun and 64 kept, first is 7, so document 7 is at index 0 and document 6 is already
  // dropped.
  const std::uint64_t first = r.begun - r.kept.size() + 1;
  if (document < first || document > r.begun) return nullptr;
  return &r.kept[static_cast<std::size_t>(document - first)];
}

}  // namespace

std::uint64_t documents_begun() {
  Record& r = record();
  const std::lock_guard<std::mutex> lock(r.mutex);
  return r.begun;
}

std::vector<PrintedDocument> documents_begun_since(std::uint64_t mark) {
  Record& r = record();
  const std::lock_guard<std::mutex> lock(r.mutex);
  // With 70 begun, mark 67 gives the last 3 documents; a mark at or past the count gives none.
  const std::uint64_t since = r.begun > mark ? r.begun - mark : 0;
  const std::size_t count = since < r.kept.size() ? static_cast<std::size_t>(since) : r.kept.size();
  return {r.kept.end() - static_cast<std::ptrdiff_t>(count), r.kept.end()};
}

std::uint64_t note_document_begun(std::string_view host_path, std::string_view document_code) {
  Record& r = record();
  const std::lock_guard<std::mutex> lock(r.mutex);
  r.kept.push_back({std::string(host_path), std::string(document_code), false, false, {}});
  if (r.kept.size() > kKeptDocuments) r.kept.pop_front();
  return ++r.begun;
}

void note_document_lost(std::uint64_t document, std::string_view problem) {
  Record& r = record();
  const std::lock_guard<std::mutex> lock(r.mutex);
  PrintedDocument* d = find(r, document);
  if (d != nullptr && d->problem.empty()) d->problem = problem;
}

void note_document_ended(std::uint64_t document) {
  Record& r = record();
  const std::lock_guard<std::mutex> lock(r.mutex);
  PrintedDocument* d = find(r, document);
  if (d == nullptr) return;
  d->ended = true;
  // Worked out only here, so a loss must be noted before the end to count.
  d->whole = d->problem.empty() && !d->host_path.empty();
}

}  // namespace cambio::host::spool
