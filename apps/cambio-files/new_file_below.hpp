// A new file written beside its place in an open folder and put there whole. It is written under
// a temporary name (NAME.partial-XXXXXX, readable by its owner only) made with O_CREAT | O_EXCL |
// O_NOFOLLOW, so that nothing already there is opened or followed. It is put in place by a hard
// link, never over anything at its name (a link planted there included), or by a rename over
// what is there, which replaces a link at the name instead of writing through it. Abandoned, the
// temporary file is removed.
#ifndef CAMBIO_APPS_CAMBIO_FILES_NEW_FILE_BELOW_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_NEW_FILE_BELOW_HPP_

#include <string>

#include "apps/cambio-files/descriptor.hpp"

namespace cambio::files {

class NewFileBelow {
 public:
  // folder: an open folder, kept open by the caller while this lives; name: a name in it; shown:
  // the file's path in messages. Throws Failure naming shown when it cannot be made.
  NewFileBelow(int folder, std::string name, std::string shown);
  ~NewFileBelow();
  NewFileBelow(const NewFileBelow&) = delete;
  NewFileBelow& operator=(const NewFileBelow&) = delete;

  int get() const { return file_.get(); }

  // Syncs and closes the new file and puts it at its name: by a link, refused when anything is
  // there (replace false), or by a rename over what is there (replace true); then syncs the
  // folder. Throws Failure naming the file and the cause (once in place, when the folder cannot
  // be synced).
  void put_in_place(bool replace);

 private:
  int folder_;
  std::string name_;
  std::string shown_;
  std::string temporary_;
  Descriptor file_;
  bool placed_ = false;
};

// The system's reason for errno, a full disk in words.
std::string write_failure_reason(int error);

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_NEW_FILE_BELOW_HPP_
