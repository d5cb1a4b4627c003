// A job of the print queue as a PDF, for an operator who keeps or sends the report: one PDF
// page per page of the job, A4 landscape, its lines in a monospaced face (fontconfig's
// "monospace", DejaVu Sans Mono on Debian, which has the box characters) as the host's text
// turned into UTF-8, the font sized so that the job's longest line and its fullest page fit.
// Drawn with cairo's PDF surface, which embeds the glyphs it uses.
#ifndef CAMBIO_APPS_CAMBIO_PRINTING_JOB_PDF_HPP_
#define CAMBIO_APPS_CAMBIO_PRINTING_JOB_PDF_HPP_

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "host/queue/printed_pages.hpp"

namespace cambio::app {

// Writes the PDF to out; title (UTF-8) becomes the document's title. False with the reason,
// for a person, when it cannot be written; pages must not be empty. Cairo's and fontconfig's
// font caches are let go afterwards, so a later call finds its fonts again.
bool write_job_pdf(std::span<const host::queue::PrintedPage> pages, std::string_view title,
                   std::FILE* out, std::string& problem);

// The same into the file at path, written under a temporary name beside it (PATH.partial-XXXXXX),
// synced and renamed into place: a file that was there is replaced only by a whole PDF, and a
// PDF that cannot be written whole, or whose writing a signal stopped (interruption.hpp), leaves
// nothing. False with the reason, for a person, then.
bool write_job_pdf_file(std::span<const host::queue::PrintedPage> pages, std::string_view title,
                        const std::string& path, std::string& problem);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_PRINTING_JOB_PDF_HPP_
