/*
 * Copies one record file into another data root and compares the copy with the original before it
 * is put in place. The original is opened under the source root first; then the destination is
 * selected, and the same host path is probed and built there. Records go over in insertion order,
 * while the check reads both files again by key 0. A failure on the way leaves by exception, and
 * the FileBuild's destructor undoes what was built.
 */
#include "apps/cambio-files/file_copy.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

#include "apps/cambio-files/counted.hpp"
#include "apps/cambio-files/failure.hpp"
#include "apps/cambio-files/file_build.hpp"
#include "apps/cambio-files/record_digest.hpp"
#include "apps/cambio-files/record_file.hpp"
#include "apps/cambio-files/root_selection.hpp"
#include "apps/cambio-files/status_words.hpp"
#include "runtime/host_path.hpp"

namespace cambio::files {
namespace {

namespace fs = std::filesystem;

const std::string kNothingCopied = "; nothing copied";

// A file specification without its record count, which Stat fills in.
std::string layout_of(const FileSpec& spec) {
  std::string image = spec.image;
  namespace layout = records::file_specification;
  // The four count bytes are zeroed so that two specifications compare equal whatever their
  // counts; check_copy compares the counts separately. An image too short to hold the count is
  // left as it is.
  if (image.size() >= layout::kRecordCount + 4) image.replace(layout::kRecordCount, 4, 4, '\0');
  return image;
}

// Whether a file is at the destination already; refused unless it is to be replaced.
void check_no_file_there(const FileCopyOptions& options) {
  RecordFile probe(options.file);
  const int status = probe.open(RECMGR_MODE_READ_ONLY);
  // With replace, any status passes here, even a locked file; FileBuild then settles whether the
  // file can be replaced.
  if (status == RECMGR_STATUS_FILE_NOT_FOUND || options.replace) return;
  if (status == RECMGR_STATUS_OK || status == RECMGR_STATUS_NOT_A_RECORD_FILE ||
      status == RECMGR_STATUS_FILE_LOCKED)
    throw Failure(fmt::format("{}: is there already in {}; --replace replaces it{}", options.file,
                              options.to_root, kNothingCopied));
  // Another status does not show whether the place is free, so it is reported as it is.
  throw Failure(fmt::format("{} in {}: {}{}", options.file, options.to_root,
                            describe_status(status), kNothingCopied));
}

// The copy, read through the file being built, against the original.
void check_copy(RecordFile& original, const FileSpec& spec, const std::string& source_root,
                std::uint64_t copied, FileBuild& build, const FileCopyOptions& options) {
  const FileSpec copy_spec = build.records().stat();
  if (layout_of(copy_spec) != layout_of(spec))
    throw Failure(fmt::format("{}: the copy's file specification differs from the original's{}",
                              options.file, kNothingCopied));
  // Both digests walk key 0, so their CRCs cover the records in comparable order. Reading the
  // original a second time also brings out a change made to it since the copying.
  const RecordDigest copy = digest_by_key0(build.records(), options.to_root, kNothingCopied);
  const RecordDigest expected = digest_by_key0(original, source_root, kNothingCopied);
  // All three counts must agree as well as the CRCs: if 100 records were copied and key 0 of the
  // copy gives 99, the copy is refused.
  if (copy_spec.record_count != spec.record_count || copy.records != copied ||
      expected.records != copied || copy.crc != expected.crc)
    throw Failure(fmt::format(
        "{}: the copy does not match the original: key 0 gives {} (CRC-32 {:08x}) in the copy, "
        "{} (CRC-32 {:08x}) in the original, {} were copied; the original may have changed "
        "meanwhile{}",
        options.file, counted(copy.records, "record"), copy.crc,
        counted(expected.records, "record"), expected.crc, copied, kNothingCopied));
}

}  // namespace

void check_destination_root(const std::string& to_root) {
  std::error_code error;
  if (to_root.empty()) throw Failure("no destination root given (--to-root DIR)");
  // With the error_code argument a path that cannot be examined does not throw but yields false,
  // and so is refused here.
  if (!fs::is_directory(to_root, error))
    throw Failure(
        fmt::format("{}: no such data root: it is not a folder (make it, and write its "
                    "recmgr.toml first when its files are to be on a server){}",
                    to_root, kNothingCopied));
  // Compares the folders themselves, not their spelling, so a relative path or a symbolic link to
  // the source root is caught too.
  if (fs::equivalent(to_root, rt::data_root(), error))
    throw Failure(
        fmt::format("{}: is the data root copied from; give another{}", to_root, kNothingCopied));
}

std::uint64_t copy_record_file(const FileCopyOptions& options) {
  check_destination_root(options.to_root);
  // Kept before the destination is selected, for the later messages about the original.
  const std::string source_root = rt::data_root();
  RecordFile original(options.file);
  const int status = original.open(RECMGR_MODE_READ_ONLY);
  if (status != RECMGR_STATUS_OK) throw Failure(original.failure(status) + kNothingCopied);
  const FileSpec spec = original.stat();

  // Must come after the original is opened, since both files have the same host path and the root
  // decides which is meant. It is also declared before build, so build is destroyed first and can
  // still map its paths below the destination when it undoes its work.
  RootSelection destination(options.to_root);
  check_no_file_there(options);
  FileBuild build({options.file, options.replace, "~COPY", kNothingCopied, options.batch_bytes},
                  spec);
  std::uint64_t copied = 0;
  int read = original.step_first();
  for (; read == RECMGR_STATUS_OK; read = original.step_next()) {
    const int inserted = build.insert(original.record());
    // copied counts finished inserts, so a failure after two of them names record 3.
    if (inserted != RECMGR_STATUS_OK)
      throw Failure(fmt::format("{}: record {} in insertion order: {}{}", options.file, copied + 1,
                                describe_status(inserted), kNothingCopied));
    ++copied;
  }
  // The loop ends on any status but OK; only the end of the file means that the walk was complete.
  if (read != RECMGR_STATUS_END_OF_FILE)
    throw Failure(
        fmt::format("{} in {}: reading the record after record {} (insertion order): "
                    "{}{}",
                    options.file, source_root, copied, describe_status(read), kNothingCopied));
  // A key 0 that misses the first record inserted, or a file written to meanwhile, would make a
  // copy that is not whole.
  if (spec.record_count != 0xFFFFFFFFu && copied != spec.record_count)
    throw Failure(
        fmt::format("{}: the walk (insertion order) gave {} but Stat counts {}: the file "
                    "changed meanwhile or a key table disagrees (see verify){}",
                    options.file, counted(copied, "record"), spec.record_count, kNothingCopied));
  // The order matters: once put_in_place succeeds, FileBuild no longer undoes anything, so the
  // check has to come before it, while a mismatch can still discard the copy.
  build.commit_records();
  check_copy(original, spec, source_root, copied, build, options);
  build.put_in_place();
  return copied;
}

}  // namespace cambio::files
