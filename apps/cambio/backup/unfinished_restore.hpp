// The mark of a restore under way: a file RESTORE-UNFINISHED at the top of the data root,
// written (and synced) before the restore changes anything in the root and removed only once
// every file is back and read back. A root that holds it was left incomplete by a restore that
// stopped (a failure, a signal, a machine that went down): every command but `restore` refuses
// it until a restore has finished, and cambio-files writes nothing into it (it reads, with a
// warning). The mark is no plain file of the root: a backup never takes it and a restore's
// clearing keeps it.
#ifndef CAMBIO_APPS_CAMBIO_BACKUP_UNFINISHED_RESTORE_HPP_
#define CAMBIO_APPS_CAMBIO_BACKUP_UNFINISHED_RESTORE_HPP_

#include <string>
#include <string_view>

namespace cambio::app {

inline constexpr std::string_view kUnfinishedRestoreName = "RESTORE-UNFINISHED";

// Writes the mark into root; throws files::Failure naming it when it cannot.
void mark_restore_begun(const std::string& root, const std::string& backup);

// Removes the mark from root; throws files::Failure when it cannot.
void mark_restore_finished(const std::string& root);

// Empty when root holds no mark; else why the root cannot be used, in words.
std::string refuse_unfinished_restore(const std::string& root);

// Empty when root holds no mark; else, in words, that what is read there may not be whole.
std::string warn_unfinished_restore(const std::string& root);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_BACKUP_UNFINISHED_RESTORE_HPP_
