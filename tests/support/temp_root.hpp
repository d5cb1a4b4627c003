// A data root of the test's own: a fresh temporary folder set as the run-time's root for the
// life of the object, removed afterwards.
#ifndef CAMBIO_TESTS_SUPPORT_TEMP_ROOT_HPP_
#define CAMBIO_TESTS_SUPPORT_TEMP_ROOT_HPP_

#include <filesystem>
#include <string>

namespace cambio::testing {

class TempRoot {
 public:
  TempRoot();
  ~TempRoot();
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The contents of a file below the root ("HOST/TRACE.DAT"); empty when missing.
  std::string read(const std::string& relative) const;
  // Whether the root keeps its record files as files of their own (recmgr.toml says layout =
  // "files"), not in one store or on a server.
  bool keeps_files_of_their_own() const;
  // Makes it keep them so, whatever the test run gives every root.
  void keep_files_of_their_own() const;

 private:
  std::filesystem::path path_;
};

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_SUPPORT_TEMP_ROOT_HPP_
