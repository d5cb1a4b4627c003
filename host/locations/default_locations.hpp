// The file locations the reference host starts with, and the configuration it writes when an
// installation has none: every routine that looks its file up, with the record length and page
// size of that file and where it lies. A host file that is looked up by routine name is one
// line more in kDefaultLocations.
#ifndef CAMBIO_HOST_LOCATIONS_DEFAULT_LOCATIONS_HPP_
#define CAMBIO_HOST_LOCATIONS_DEFAULT_LOCATIONS_HPP_

#include <string>
#include <string_view>

#include "host/accounting/accounting_configuration_record.hpp"
#include "host/accounting/accounting_rate_record.hpp"
#include "host/accounting/currency_record.hpp"
#include "host/accounting/ledger_record.hpp"
#include "host/accounting/voucher_record.hpp"
#include "host/cash/cash_balance_record.hpp"
#include "host/cash/movement_files.hpp"
#include "host/files/host_file_layout.hpp"
#include "host/journal/journal_record.hpp"
#include "host/printing/branch_note_record.hpp"
#include "host/printing/branch_parameters_record.hpp"
#include "host/printing/operator_record.hpp"
#include "host/printing/print_journal_record.hpp"
#include "host/printing/printer_assignment_record.hpp"

namespace cambio::host::file_location {

struct DefaultLocation {
  std::string_view routine;
  int record_length;
  int page_size;
  std::string_view first_location;  // a path ending in '\' is a folder
};

// The entry of a host file of the reference host: its routine name, record length, page size
// and built-in host path, so that the default table and the file agree.
constexpr DefaultLocation host_file_location(const HostFileLayout& layout) {
  return {layout.routine, layout.record_length, layout.page_size, layout.host_path};
}

inline constexpr DefaultLocation kDefaultLocations[] = {
    {"ZUVOA01", 461, 1024, "C:\\CAMBIO\\DATA\\ZUVOA01.DAT"},
    {"ZUVOA02", 149, 4096, "C:\\CAMBIO\\DATA\\ZUVOA02.DAT"},
    {"ZUVOA04", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA04.DAT"},
    {"ZUVOA07", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA07.DAT"},
    {"ZUVOA08", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA08.DAT"},
    {"ZUVOA09", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA09.DAT"},
    {"ZUVOA10", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA10.DAT"},
    {"ZUVOA11", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA11.DAT"},
    {"ZUVOA12", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA12.DAT"},
    {"ZUVOA13", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA13.DAT"},
    {"HUSKA01", 256, 1024, "C:\\CAMBIO\\QUEUE\\HUSKA01.DAT"},
    // A folder: the position report makes the names of its lines files itself.
    {"HUSKA02", 318, 4096, "C:\\CAMBIO\\QUEUE\\"},
    {"HUSKA03", 96, 1024, "C:\\CAMBIO\\QUEUE\\HUSKA03.DAT"},
    // The host's own files, at the paths they take when the table has no entry for them.
    host_file_location(ledger::kFile),
    host_file_location(voucher::kFile),
    host_file_location(accounting_configuration::kFile),
    host_file_location(accounting_rate::kFile),
    host_file_location(currency::kFile),
    host_file_location(movement::kMovementFiles[0]),
    host_file_location(movement::kMovementFiles[1]),
    host_file_location(movement::kMovementFiles[2]),
    host_file_location(movement::kMovementFiles[3]),
    host_file_location(movement::kMovementFiles[4]),
    host_file_location(movement::kMovementFiles[5]),
    host_file_location(movement::kMovementFiles[6]),
    host_file_location(movement::kMovementFiles[7]),
    host_file_location(movement::kMovementFiles[8]),
    host_file_location(movement::kMovementFiles[9]),
    host_file_location(movement::kMovementFiles[10]),
    host_file_location(movement::kMovementFiles[11]),
    host_file_location(cash_balance::kFile),
    host_file_location(cash_balance::kModuleCFile),
    host_file_location(journal::kFile),
    host_file_location(operators::kFile),
    host_file_location(branch_note::kFile),
    host_file_location(branch_parameters::kFile),
    host_file_location(printer_assignment::kFiles[0]),
    host_file_location(printer_assignment::kFiles[1]),
    host_file_location(printer_assignment::kFiles[2]),
    host_file_location(printer_assignment::kFiles[3]),
    host_file_location(print_journal::kFile),
    // The folder of a routine that has no entry of its own (KEPLR01).
    {"DEFAULT", 0, 0, "C:\\CAMBIO\\DATA\\"},
};

static_assert(std::size(movement::kMovementFiles) == 12, "every movement file has its entry");
static_assert(std::size(printer_assignment::kFiles) == 4, "every printer file has its entry");

// The configuration text written when there is none: a commented header that tells an
// administrator the format, then one line per default location.
std::string default_configuration();

}  // namespace cambio::host::file_location

#endif  // CAMBIO_HOST_LOCATIONS_DEFAULT_LOCATIONS_HPP_
