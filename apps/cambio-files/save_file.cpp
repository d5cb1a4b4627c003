/*
 * Writes the save format and reads it back, keeping a running CRC-32 on both sides. A SaveWriter
 * is used in a fixed order: the constructor writes the header, add is called once per record, then
 * finish once. A SaveReader checks the header in its constructor, and next then hands out one
 * record per call until it has checked the trailer. The file specification read from the header
 * decides which record lengths next accepts.
 */
#include "apps/cambio-files/save_file.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "apps/cambio-files/counted.hpp"
#include "apps/cambio-files/failure.hpp"
#include "apps/cambio-files/little_endian.hpp"
#include "apps/cambio-files/record_file.hpp"

namespace cambio::files {
namespace {

template <std::size_t N>
std::string_view view(const std::array<char, N>& bytes) {
  return {bytes.data(), bytes.size()};
}

}  // namespace

SaveWriter::SaveWriter(std::ostream& out, const FileSpec& spec) : out_(out) {
  std::array<char, 4> header{};
  put_le(header.data(), 2, kSaveVersion);
  put_le(header.data() + 2, 2, spec.image.size());
  write(kSaveMark);
  write(view(header));
  write(spec.image);
}

void SaveWriter::add(std::string_view record) {
  std::array<char, 4> length{};
  put_le(length.data(), 4, record.size());
  write(view(length));
  write(record);
  ++count_;
}

// The end mark stands where the next record's length would, which is how the reader tells the end
// from another record.
void SaveWriter::finish() {
  std::array<char, 12> end{};
  put_le(end.data(), 4, kSaveEndMark);
  put_le(end.data() + 4, 8, count_);
  write(view(end));
  std::array<char, 4> checksum{};
  put_le(checksum.data(), 4, crc_.value());
  // Straight to the stream and not through write, because the checksum covers the bytes before it
  // and not itself.
  out_.write(checksum.data(), checksum.size());
}

void SaveWriter::write(std::string_view bytes) {
  crc_.add(bytes);
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

SaveReader::SaveReader(std::istream& in, std::string name) : in_(in), name_(std::move(name)) {
  std::array<char, kSaveMark.size()> mark{};
  // Not through read(), so that a file shorter than the mark is reported as no save file rather
  // than as truncated. The mark must therefore be added to the checksum separately.
  in_.read(mark.data(), mark.size());
  if (static_cast<std::size_t>(in_.gcount()) != mark.size() || view(mark) != kSaveMark)
    throw Failure(fmt::format("{}: not a save file of cambio-files (it does not start with {})",
                              name_, kSaveMark));
  crc_.add(view(mark));
  std::array<char, 4> header{};
  read(header.data(), header.size(), "its header");
  const auto version = get_le(header.data(), 2);
  if (version != kSaveVersion)
    throw Failure(
        fmt::format("{}: a save file of format version {}; this cambio-files reads "
                    "version {}",
                    name_, version, kSaveVersion));
  std::string image(get_le(header.data() + 2, 2), '\0');
  read(image.data(), image.size(), "the file specification");
  ParsedSpec parsed = parse_file_spec(image);
  if (!parsed.spec) damaged("its file specification is unusable: " + parsed.refusal);
  if (parsed.spec->image.size() != image.size())
    damaged(fmt::format("its file specification is {} bytes long, but its keys take {}",
                        image.size(), parsed.spec->image.size()));
  spec_ = std::move(*parsed.spec);
}

bool SaveReader::next(std::string& record) {
  if (ended_) return false;
  const std::uint64_t number = count_ + 1;
  std::array<char, 4> length_bytes{};
  // A file cut exactly between two records is caught here, where the message can say how many
  // whole records came before; a cut inside a length is caught by read().
  if (in_.peek() == std::istream::traits_type::eof())
    throw Failure(fmt::format("{}: truncated: it ends after {}, without its end mark", name_,
                              counted(count_, "record")));
  read(length_bytes.data(), length_bytes.size(), fmt::format("the length of record {}", number));
  const std::uint64_t length = get_le(length_bytes.data(), 4);
  if (length == kSaveEndMark) {
    std::array<char, 8> count_bytes{};
    read(count_bytes.data(), count_bytes.size(), "the end mark");
    std::array<char, 4> checksum{};
    // Taken before the stored checksum is read, because read() adds the bytes it reads to crc_ and
    // would change the value.
    const std::uint32_t expected = crc_.value();
    read(checksum.data(), checksum.size(), "the checksum");
    if (get_le(checksum.data(), 4) != expected) damaged("its checksum does not match its contents");
    const std::uint64_t end_count = get_le(count_bytes.data(), 8);
    if (end_count != count_)
      damaged(fmt::format("its end mark counts {}, but it holds {}", counted(end_count, "record"),
                          count_));
    if (in_.peek() != std::istream::traits_type::eof()) damaged("bytes follow its end mark");
    ended_ = true;
    return false;
  }
  // Checked before the resize, so that a damaged length cannot ask for a huge buffer. With a
  // specified record length of 80, a fixed-length file accepts only 80, and a variable-length one
  // accepts 80 up to kMaxRecordLength.
  const bool fits = spec_.variable_length()
                        ? length >= spec_.record_length && length <= kMaxRecordLength
                        : length == spec_.record_length;
  if (!fits)
    damaged(fmt::format("record {} is {} bytes long; the file keeps {}{}-byte records", number,
                        length, spec_.variable_length() ? "at least " : "", spec_.record_length));
  record.resize(length);
  read(record.data(), record.size(), fmt::format("record {}", number));
  // Counted only once the whole record has been read, so count() never includes a broken one.
  count_ = number;
  return true;
}

void SaveReader::read(char* bytes, std::size_t size, std::string_view inside) {
  in_.read(bytes, static_cast<std::streamsize>(size));
  if (static_cast<std::size_t>(in_.gcount()) != size)
    throw Failure(fmt::format("{}: truncated: it ends inside {}", name_, inside));
  crc_.add({bytes, size});
}

void SaveReader::damaged(std::string_view what) const {
  throw Failure(fmt::format("{}: damaged: {}", name_, what));
}

}  // namespace cambio::files
