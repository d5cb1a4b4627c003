/*
 * Keeps output streams in a process-wide table and gives callers a handle area that names an
 * entry. text_open_output adds the entry and fills the area; text_write and text_close look it up
 * through find, which wants mark, number and check to agree. text_close then removes the entry and
 * blanks the area, which can serve another open.
 */
#include "runtime/text_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "cambio/runtime.h"
#include "runtime/host_path.hpp"
#include "runtime/root_files.hpp"

namespace cambio::rt {
namespace {

constexpr char kMark[4] = {'C', 'T', 'X', 'T'};

struct HandleArea {
  std::uint32_t number;
  std::uint64_t check;
};

struct OpenFile {
  std::FILE* stream;
  std::uint64_t check;
};

struct Table {
  std::unordered_map<std::uint32_t, OpenFile> files;
  std::uint32_t next_number = 1;
  std::uint64_t next_check = 0x9E3779B97F4A7C15ULL;
};

Table& table() {
  static Table* files = new Table;  // streams still open at exit are flushed by stdio
  return *files;
}

// Mark at bytes 0 to 3, number at 4 to 7, check at 8 to 15; copying field by field leaves out
// struct padding and asks no alignment of the caller's buffer.
void store(char* handle, const HandleArea& area) {
  std::memcpy(handle, kMark, 4);
  std::memcpy(handle + 4, &area.number, 4);
  std::memcpy(handle + 8, &area.check, 8);
}

OpenFile* find(const char* handle) {
  if (std::memcmp(handle, kMark, 4) != 0) return nullptr;
  HandleArea area{};
  std::memcpy(&area.number, handle + 4, 4);
  std::memcpy(&area.check, handle + 8, 8);
  auto it = table().files.find(area.number);
  if (it == table().files.end() || it->second.check != area.check) return nullptr;
  return &it->second;
}

}  // namespace

int text_open_output(char* handle, std::string_view host_path) {
  if (find(handle) != nullptr) return RT_TEXT_ALREADY_OPEN;
  const MappedPath mapped = map_host_path(host_path);
  if (!mapped.ok()) return RT_TEXT_PATH_REFUSED;
  const int fd = open_output(mapped.path, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return RT_TEXT_IO_ERROR;
  std::FILE* stream = ::fdopen(fd, "w");
  // fdopen did not take over the descriptor, so it is still this function's to close.
  if (stream == nullptr) {
    ::close(fd);
    return RT_TEXT_IO_ERROR;
  }
  Table& files = table();
  const HandleArea area{files.next_number++, files.next_check};
  files.next_check = files.next_check * 6364136223846793005ULL + 1442695040888963407ULL;
  files.files.emplace(area.number, OpenFile{stream, area.check});
  store(handle, area);
  return 0;
}

int text_write(char* handle, std::string_view record) {
  OpenFile* file = find(handle);
  if (file == nullptr) return RT_TEXT_NOT_OPEN;
  while (!record.empty() && record.back() == ' ') record.remove_suffix(1);
  // An all-blank record is empty by now: fwrite returns 0, which equals its size, and just the
  // line feed is written.
  if (std::fwrite(record.data(), 1, record.size(), file->stream) != record.size() ||
      std::fputc('\n', file->stream) == EOF) {
    return RT_TEXT_IO_ERROR;
  }
  return 0;
}

int text_close(char* handle) {
  OpenFile* file = find(handle);
  if (file == nullptr) return RT_TEXT_NOT_OPEN;
  // The stream is gone even when fclose fails, so the entry is erased either way; file points into
  // the table and must not be used after that.
  const bool failed = std::fclose(file->stream) != 0;
  std::uint32_t number = 0;
  std::memcpy(&number, handle + 4, 4);
  table().files.erase(number);
  std::memset(handle, 0, RT_TEXT_HANDLE_SIZE);
  return failed ? RT_TEXT_IO_ERROR : 0;
}

std::size_t open_text_file_count() { return table().files.size(); }

}  // namespace cambio::rt
