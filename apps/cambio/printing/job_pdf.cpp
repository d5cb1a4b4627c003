#include "apps/cambio/printing/job_pdf.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "apps/cambio/interruption.hpp"
#include "host/printing/code_page.hpp"
#include "runtime/root_files.hpp"

namespace cambio::app {
namespace {

// A4 landscape, in points.
constexpr double kPageWidth = 841.89;
constexpr double kPageHeight = 595.28;
constexpr double kMargin = 28.0;
constexpr double kLargestFont = 10.0;
// DejaVu Sans Mono's advance is 0.602 of the font size, and its ascent and descent together
// 1.164: lines that far apart join the vertical box lines of one line to the next.
constexpr double kAdvance = 0.602;
constexpr double kLineHeight = 1.164;
// A page narrower than this many columns or shorter than this many lines is not drawn larger.
constexpr std::size_t kLeastColumns = 80;
constexpr std::size_t kLeastLines = 40;

cairo_status_t write_to(void* closure, const unsigned char* data, unsigned int length) {
  return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length
             ? CAIRO_STATUS_SUCCESS
             : CAIRO_STATUS_WRITE_ERROR;
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};

// The font size at which every page of the job fits the paper.
double font_size(std::span<const host::queue::PrintedPage> pages) {
  std::size_t columns = kLeastColumns;
  std::size_t lines = kLeastLines;
  for (const host::queue::PrintedPage& page : pages) {
    lines = std::max(lines, page.lines.size());
    for (const std::string& line : page.lines) columns = std::max(columns, line.size());
  }
  const double by_width = (kPageWidth - 2 * kMargin) / (static_cast<double>(columns) * kAdvance);
  const double by_height = (kPageHeight - 2 * kMargin) / (static_cast<double>(lines) * kLineHeight);
  return std::min({kLargestFont, by_width, by_height});
}

}  // namespace

bool write_job_pdf(std::span<const host::queue::PrintedPage> pages, std::string_view title,
                   std::FILE* out, std::string& problem) {
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      cairo_pdf_surface_create_for_stream(&write_to, out, kPageWidth, kPageHeight));
  const std::string title_text(title);
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title_text.c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "cambio queue pdf");
  std::unique_ptr<cairo_t, ContextDeleter> context(cairo_create(surface.get()));
  cairo_t* cr = context.get();
  const double size = font_size(pages);
  cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (const host::queue::PrintedPage& page : pages) {
    double baseline = kMargin + size;
    for (const std::string& line : page.lines) {
      if (!line.empty()) {
        cairo_move_to(cr, kMargin, baseline);
        cairo_show_text(cr, host::host_text_to_utf8(line).c_str());
      }
      baseline += size * kLineHeight;
    }
    cairo_show_page(cr);
  }
  cairo_status_t status = cairo_status(cr);
  context.reset();
  cairo_surface_finish(surface.get());
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface.get());
  surface.reset();
  // Cairo and fontconfig keep the fonts they found for later drawings; there are none.
  cairo_debug_reset_static_data();
  FcFini();
  if (status != CAIRO_STATUS_SUCCESS || std::fflush(out) != 0) {
    problem = status != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(status)
                                             : "the output could not be written";
    return false;
  }
  return true;
}

bool write_job_pdf_file(std::span<const host::queue::PrintedPage> pages, std::string_view title,
                        const std::string& path, std::string& problem) {
  auto reason = [](int error) { return rt::output_error_text(error); };
  // A link at the PDF's name, or among its folders below the root, is never written through:
  // the report would otherwise land wherever it points.
  if (const int error = rt::check_output_place(path); error != 0) {
    problem = reason(error);
    return false;
  }
  // The PDF holds the day's customers: readable as the root's files are (its owner, and the
  // root's group when it has one), never by others.
  std::string temporary;
  const int fd = rt::open_temporary_output(path, &temporary);
  if (fd < 0) {
    problem = reason(errno);
    return false;
  }
  std::FILE* out = ::fdopen(fd, "wb");
  if (out == nullptr) {
    problem = reason(errno);
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  errno = 0;
  bool written = write_job_pdf(pages, title, out, problem);
  // Cairo says only that its stream failed; the system says why.
  if (!written && errno != 0) problem = reason(errno);
  if (written && ::fsync(fd) != 0) {
    problem = reason(errno);
    written = false;
  }
  if (std::fclose(out) != 0 && written) {
    problem = reason(errno);
    written = false;
  }
  if (written && interrupted()) {
    problem = Interrupted().what();
    written = false;
  }
  if (written) {
    if (const int error = rt::put_output_in_place(temporary, path); error != 0) {
      problem = "it cannot be put in place: " + reason(error);
      written = false;
    }
  }
  if (!written) ::unlink(temporary.c_str());
  return written;
}

}  // namespace cambio::app
