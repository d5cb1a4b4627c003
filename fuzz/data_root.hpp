// The data root of a fuzz process: a fresh folder made with mkdtemp, named in CAMBIO_ROOT before
// the first RECMGR call and removed when the process exits normally.
//
// The folder is made below CAMBIO_FUZZ_TMPDIR when that is set (scripts/fuzz points it at a
// folder of its own run), else below /dev/shm when there is one, else below TMPDIR or /tmp: on
// tmpfs the record manager's syncs cost nothing, which is most of a call's time on a disk.
#ifndef CAMBIO_FUZZ_DATA_ROOT_HPP_
#define CAMBIO_FUZZ_DATA_ROOT_HPP_

#include <string>

namespace cambio::fuzz {

// Makes the root on the first call and sets CAMBIO_ROOT; the file-system path of the root.
const std::string& data_root();

// The file-system path of a host path below the root that has a drive and only upper-case
// names: "C:\DATA\A.DAT" is ROOT/C/DATA/A.DAT.
std::string file_path(const std::string& host_path);

// Makes the root keep its record files as files of their own (recmgr.toml: layout = "files"),
// for a target that works on one file's bytes on disk.
void keep_files_of_their_own();

// Removes a record file as the record manager lays it out: NAME, NAME-lock and NAME-locks.
void remove_record_file(const std::string& path);

}  // namespace cambio::fuzz

#endif  // CAMBIO_FUZZ_DATA_ROOT_HPP_
