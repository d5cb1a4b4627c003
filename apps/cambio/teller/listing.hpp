// A list printed for a person or a program: a table with aligned columns, a JSON array of
// objects (every value a string, so amounts stay exact) or comma-separated values with a
// header line.
#ifndef CAMBIO_APPS_CAMBIO_TELLER_LISTING_HPP_
#define CAMBIO_APPS_CAMBIO_TELLER_LISTING_HPP_

#include <string>
#include <vector>

namespace cambio::app {

enum class ListFormat { text, json, csv };

void print_rows(const std::vector<std::string>& columns,
                const std::vector<std::vector<std::string>>& rows, ListFormat format);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_TELLER_LISTING_HPP_
