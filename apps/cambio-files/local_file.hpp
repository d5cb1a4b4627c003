// The operator's own files (a save file to write or read), outside the data root and named as
// the operating system names them. ReplacingFile writes a new file beside its place and puts it
// there on commit, so the file is whole or untouched; abandoned, the new file is removed. A file
// already there is replaced only when asked (--force): otherwise it is refused at the start, and
// one that appears meanwhile is refused at the commit.
#ifndef CAMBIO_APPS_CAMBIO_FILES_LOCAL_FILE_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_LOCAL_FILE_HPP_

#include <fstream>
#include <string>

namespace cambio::files {

class ReplacingFile {
 public:
  // Throws Failure naming path when the new file cannot be made, or when a file is there and
  // replace is false.
  ReplacingFile(std::string path, bool replace);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  std::ostream& stream() { return stream_; }
  // Flushes, syncs and renames the new file into place; throws Failure when it cannot.
  void commit();

 private:
  std::string path_;
  std::string temporary_;
  std::ofstream stream_;
  bool replace_ = false;
  bool committed_ = false;
};

// Opens path for reading; throws Failure naming it, with the system's reason, when it cannot.
std::ifstream open_for_reading(const std::string& path);

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_LOCAL_FILE_HPP_
