// How files and folders are made below the data root: each with its mode set explicitly,
// whatever the process's umask, and an output file never written through a link.
//
// Modes. The root's files are its owner's: files 0600, folders 0700. A root whose own folder is
// set-group-ID (cambio init makes it so for a branch with a [files] group) lets that group,
// the branch's operators, read them: files 0640, folders 02750, and each new one takes the group
// of the folder above. Nothing is made writable by the group or readable by others. Outside
// the root (a backup's folder, a PDF elsewhere, a run's own folder) what is made is its owner's
// only. A mode is given to what a call makes; a file or folder that is there keeps its own.
//
// Links. Below the root, an output file's folders are walked one by one from the root without
// following a link, and its own name is never followed either: a link in the way answers ELOOP
// and nothing is written. The root's own path, and the folders above a file outside the root,
// are the administrator's and are followed.
//
// Paths are file-system paths as map_host_path gives them (the root's path, then the path
// below it). A library calls these, never umask(2): the umask is its host's.
#ifndef CAMBIO_RUNTIME_ROOT_FILES_HPP_
#define CAMBIO_RUNTIME_ROOT_FILES_HPP_

#include <sys/types.h>

#include <string>
#include <string_view>

#include "cambio/runtime.h"

namespace cambio::rt {

struct FileModes {
  mode_t file;
  mode_t folder;
};
inline constexpr FileModes kOwnerModes{0600, 0700};
inline constexpr FileModes kGroupModes{0640, 02750};

// Whether path lies below the data root (not the root itself).
CAMBIO_RT_API bool below_data_root(const std::string& path);

// The modes for what is made at path: the root's below it, the owner's elsewhere.
CAMBIO_RT_API FileModes modes_at(const std::string& path);

// The root's modes, from its folder: kGroupModes when it is set-group-ID, else kOwnerModes.
CAMBIO_RT_API FileModes root_modes();

enum class FolderLinks {
  kRefused,  // an output's folders: a link below the root answers ELOOP
  kFollowed  // the folders of record files, which an administrator may place elsewhere
};

// Makes the folder and the parents it lacks, each with the folder mode for its place: 0, or
// errno (ELOOP for a link below the root with kRefused, ENOTDIR for a file in the way).
CAMBIO_RT_API int make_folders(const std::string& folder,
                               FolderLinks links = FolderLinks::kRefused);

// Opens path for output with open(2)'s flags (O_WRONLY or O_RDWR, O_CREAT, O_EXCL, O_TRUNC,
// O_APPEND; O_NOFOLLOW and O_CLOEXEC are added), its folders walked without links below the
// root (made when missing with make_folders). A file this call makes gets `mode`, or the file
// mode for its place when it is 0. The descriptor, or -1 with errno.
CAMBIO_RT_API int open_output(const std::string& path, int flags, bool make_folders = false,
                              mode_t mode = 0);

// A new file beside path, path + mark + six characters, opened for writing as open_output opens
// a file (its folder must be there): for a file written whole under another name and then put in
// place. The descriptor with *temporary its path, or -1 with errno.
CAMBIO_RT_API int open_temporary_output(const std::string& path, std::string* temporary,
                                        std::string_view mark = ".partial-");

// Whether an output may be put at path: no folder between the root and it is a link, and what
// is at its name is a plain file or nothing. 0, or errno: ELOOP for a link, EISDIR for a folder,
// ENXIO for anything else, ENOENT for a missing folder.
CAMBIO_RT_API int check_output_place(const std::string& path);

// Renames temporary to path once check_output_place allows it; what is at path otherwise stays
// as it was: 0 or errno.
CAMBIO_RT_API int put_output_in_place(const std::string& temporary, const std::string& path);

// Gives the file open on fd, just made by a call that chose its mode itself (mkstemp, a
// storage library), the file mode for path's place: 0 or errno.
CAMBIO_RT_API int give_file_mode(int fd, const std::string& path);

// What an errno from the calls above means, in words: a full disk, a link in the way...
CAMBIO_RT_API std::string output_error_text(int error);

// Opens name in the folder dirfd as openat(2) does, a file it makes getting exactly `mode`
// whatever the umask; *made (when given) says whether it made the file.
CAMBIO_RT_API int open_with_mode(int dirfd, const char* name, int flags, mode_t mode,
                                 bool* made = nullptr);

}  // namespace cambio::rt

#endif  // CAMBIO_RUNTIME_ROOT_FILES_HPP_
