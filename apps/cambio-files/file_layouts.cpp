#include "apps/cambio-files/file_layouts.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "apps/cambio-files/record_layouts.hpp"
#include "host/locations/default_locations.hpp"
#include "host/locations/location_table.hpp"
#include "runtime/host_path.hpp"

namespace cambio::files {
namespace {

namespace defaults = host::file_location;

struct RoutineLayout {
  std::string_view routine;
  const RecordLayout* layout;
};

// The routines whose records the records layer describes, each with the layout of its file.
// ZUVOA01 keeps the host's account records, and ZUVOA07 and ZUVOA09 to ZUVOA13 files of the
// host: their layouts are not described here, so their files have none.
constexpr RoutineLayout kRoutineLayouts[] = {
    {"ZUVOA02", &layouts::kExchangeAmounts},
    {"ZUVOA04", &layouts::kAccountConfiguration},
    {"ZUVOA08", &layouts::kAccountConfiguration},
    {"HUSKA01", &layouts::kJob},
    {"HUSKA03", &layouts::kQueueIndex},
    {"GLIRR04", &layouts::kLedger},
    {"GLIRR96", &layouts::kVoucher},
    {"GLIRA133", &layouts::kAccountingConfiguration},
    {"GLIRA16", &layouts::kAccountingRate},
    {"GLIRA15", &layouts::kCurrency},
    {"VANTA04", &layouts::kMovement},
    {"VANTA16", &layouts::kMovement},
    {"JAMBA90", &layouts::kMovement},
    {"CRIVA15", &layouts::kMovement},
    {"MOZKA10", &layouts::kMovement},
    {"GLIRA141", &layouts::kMovement},
    {"WEMBA02", &layouts::kMovement},
    {"JAMBA216", &layouts::kMovement},
    {"YARFA02", &layouts::kMovement},
    {"VANTA42", &layouts::kMovement},
    {"LUDGA15", &layouts::kMovement},
    {"QOTSA04", &layouts::kMovement},
    {"VANTA02", &layouts::kCashBalance},
    {"VANTA91", &layouts::kCashBalance},
    {"JOURNAL", &layouts::kJournalEntry},
    {"KEPLA06", &layouts::kOperator},
    {"VANTA12", &layouts::kBranchNote},
    {"VANTA73", &layouts::kBranchParameters},
    {"KEPLA54", &layouts::kStationPrinter},
    {"KEPLA118", &layouts::kBoxPrinter},
    {"KEPLA148", &layouts::kStationPrinter},
    {"KEPLA149", &layouts::kBoxPrinter},
    {"VANTA87", &layouts::kPrintJournal},
};

// The lines files of the print queue lie beside its job file (HUSKA01) and take the entry's
// record length of HUSKA02.
constexpr std::string_view kJobFileRoutine = "HUSKA01";
constexpr std::string_view kLinesRoutine = "HUSKA02";

// The entry of a routine in the default table; none when the routine has none.
constexpr std::optional<defaults::DefaultLocation> default_location(std::string_view routine) {
  for (const defaults::DefaultLocation& location : defaults::kDefaultLocations)
    if (location.routine == routine) return location;
  return std::nullopt;
}

// Every routine has its file in the default table, with the record length of its layout, and
// each printer file's layout has the key its file is keyed by.
constexpr bool agrees_with_the_default_table() {
  for (const RoutineLayout& entry : kRoutineLayouts) {
    const auto location = default_location(entry.routine);
    if (!location || location->first_location.ends_with('\\')) return false;
    if (static_cast<std::size_t>(location->record_length) != entry.layout->length) return false;
  }
  for (const host::HostFileLayout& file : host::printer_assignment::kFiles) {
    bool keyed_alike = false;
    for (const RoutineLayout& entry : kRoutineLayouts)
      if (entry.routine == file.routine)
        keyed_alike =
            entry.layout->fields[0].width == host::printer_assignment::key_length_of(file);
    if (!keyed_alike) return false;
  }
  const auto lines = default_location(kLinesRoutine);
  return lines && static_cast<std::size_t>(lines->record_length) == layouts::kQueueLine.length;
}
static_assert(agrees_with_the_default_table());

const RecordLayout* layout_of_routine(std::string_view routine) {
  for (const RoutineLayout& entry : kRoutineLayouts)
    if (entry.routine == routine) return entry.layout;
  return nullptr;
}

// The host path of the folder a file's path names it in: "C:\CAMBIO\QUEUE\" of
// "C:\CAMBIO\QUEUE\HUSKA01.DAT".
std::string folder_of(std::string_view host_path) {
  const std::size_t last = host_path.find_last_of("\\/");
  return std::string(host_path.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

// The name of a lines file: the eight digits of the job number, a point and the run mode.
bool is_lines_file_name(std::string_view name) {
  return name.size() == 10 && name[8] == '.' &&
         std::all_of(name.begin(), name.begin() + 8,
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// Where the record manager keeps a host path's file below the data root, or empty when the
// run-time refuses the path.
std::filesystem::path mapped(std::string_view host_path) {
  const rt::MappedPath path = rt::map_host_path(host_path);
  return path.ok() ? std::filesystem::path(path.path) : std::filesystem::path();
}

}  // namespace

const std::vector<KnownFile>& known_files() {
  static const std::vector<KnownFile> files = [] {
    std::vector<KnownFile> known;
    for (const defaults::DefaultLocation& location : defaults::kDefaultLocations) {
      if (const RecordLayout* layout = layout_of_routine(location.routine)) {
        known.push_back({std::string(location.first_location), location.routine, layout});
      } else if (location.routine == kLinesRoutine) {
        known.push_back({folder_of(default_location(kJobFileRoutine)->first_location) +
                             "<job number>.<run mode>",
                         location.routine, &layouts::kQueueLine});
      }
    }
    known.push_back({std::string(defaults::kTablePath), {}, &layouts::kFileLocation});
    return known;
  }();
  return files;
}

const RecordLayout* layout_of_file(std::string_view host_path) {
  const std::filesystem::path file = mapped(host_path);
  if (file.empty()) return nullptr;
  for (const KnownFile& known : known_files()) {
    if (known.routine == kLinesRoutine) {
      const std::filesystem::path folder =
          mapped(default_location(kJobFileRoutine)->first_location).parent_path();
      if (file.parent_path() == folder && is_lines_file_name(file.filename().string()))
        return known.layout;
    } else if (mapped(known.host_path) == file) {
      return known.layout;
    }
  }
  return nullptr;
}

}  // namespace cambio::files
