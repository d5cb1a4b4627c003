// Whether this user can read the root's record files at all, told in words before a command
// reads them.
//
// The record manager reads a store with write access to it and to its lock files beside it, so
// that its readers and the writers of other processes keep out of each other's way; only on a
// read-only medium (a read-only mount or copy of the root), where nobody writes, does it read
// without them. A user who may read the files but not write them -- an auditor's account on the
// branch's own root -- is refused every Open with status 46, and the module would end the run on
// the first file it looks up. So a command that reads record files asks first, and such a user
// is told what is missing and what to do instead.
//
// The same first look finds record files another process holds: one that keeps the root's
// store exclusive (a load), or one stopped while it opened it (a debugger, SIGSTOP). The record
// manager answers 85 (or 84) within its bounds, and the command stops there, saying so, rather
// than meet the same wait again at every file it opens.
#ifndef CAMBIO_APPS_CAMBIO_RECORD_FILES_ACCESS_HPP_
#define CAMBIO_APPS_CAMBIO_RECORD_FILES_ACCESS_HPP_

namespace cambio::app {

// false, with the reason on stderr, when the record manager refuses this user the root's
// file-location table, the first file every command reads (status 46), or another process
// holds it (84, 85).
bool record_files_readable();

// false, with the reason on stderr, when another process holds the root's record files (84,
// 85): for the commands that write them, which say themselves why a root they cannot write
// refuses them.
bool record_files_not_held();

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_RECORD_FILES_ACCESS_HPP_
