// The records layer's layouts as data (records/record_layout.hpp), under the names the tool's
// code uses.
#ifndef CAMBIO_APPS_CAMBIO_FILES_RECORD_LAYOUT_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_RECORD_LAYOUT_HPP_

#include "records/record_layout.hpp"

namespace cambio::files {

using records::FieldCoding;
using records::LayoutField;
using records::named;
using records::RecordLayout;
using records::well_formed;

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_RECORD_LAYOUT_HPP_
