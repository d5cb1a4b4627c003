// Whether one folder is another or lies below it, by the paths they really have: links
// resolved, "." and ".." gone, and a path that does not exist yet taken as far as it does.
#ifndef CAMBIO_APPS_CAMBIO_BACKUP_FOLDER_NESTING_HPP_
#define CAMBIO_APPS_CAMBIO_BACKUP_FOLDER_NESTING_HPP_

#include <filesystem>
#include <string>
#include <system_error>

namespace cambio::app {

inline std::string real_folder_path(const std::string& folder) {
  std::error_code error;
  std::filesystem::path real = std::filesystem::weakly_canonical(folder, error);
  if (error) real = std::filesystem::absolute(folder, error).lexically_normal();
  std::string text = real.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

inline bool lies_within(const std::string& inner, const std::string& outer) {
  const std::string in = real_folder_path(inner);
  const std::string out = real_folder_path(outer);
  return in == out || out == "/" || in.starts_with(out + "/");
}

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_BACKUP_FOLDER_NESTING_HPP_
