// The names of the spool's files: every printed document is one text file in the spool folder
// HOST\SPOOL\ below the data root, named so that an operator finds it by its station, its
// business date, the time it was started, its document code and its sequence number:
//
//   HOST\SPOOL\CAJA0001-20261222-10300000-0138-000001.TXT
//
// Each part comes from a field of the host's and is made safe as part of a plain file name:
// trailing spaces are dropped, letters are upper-cased (the host's file names are), every byte
// that is not an ASCII letter or digit becomes '_', and a blank field is "_". So a name holds
// only A-Z, 0-9, '_', the four '-' between its parts and ".TXT", and never leaves the folder.
#ifndef CAMBIO_HOST_PRINTING_SPOOL_NAME_HPP_
#define CAMBIO_HOST_PRINTING_SPOOL_NAME_HPP_

#include <optional>
#include <string>
#include <string_view>

namespace cambio::host::spool {

inline constexpr std::string_view kFolder = "HOST\\SPOOL\\";
inline constexpr std::string_view kExtension = ".TXT";
inline constexpr int kMaxSequence = 999'999;

// One field as a part of a name.
std::string name_part(std::string_view field);

// "<station>-<business date>-<time>-<document code>-<sequence of 6>.TXT"; sequence 1 to
// kMaxSequence.
std::string file_name(std::string_view station, std::string_view business_date,
                      std::string_view time, std::string_view document_code, int sequence);

struct NameParts {
  std::string station;
  std::string business_date;
  std::string time;
  std::string document_code;
  int sequence = 0;
};

// The parts of a name that file_name made; nullopt for any other name.
std::optional<NameParts> parse_file_name(std::string_view name);

}  // namespace cambio::host::spool

#endif  // CAMBIO_HOST_PRINTING_SPOOL_NAME_HPP_
