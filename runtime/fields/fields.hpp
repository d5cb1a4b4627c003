// The field library in one include: the exact Decimal, record views, field descriptors and the
// read/write codecs for every field kind.
#ifndef CAMBIO_RUNTIME_FIELDS_FIELDS_HPP_
#define CAMBIO_RUNTIME_FIELDS_FIELDS_HPP_

#include "runtime/fields/binary.hpp"
#include "runtime/fields/copy.hpp"
#include "runtime/fields/decimal.hpp"
#include "runtime/fields/descriptors.hpp"
#include "runtime/fields/packed.hpp"
#include "runtime/fields/record.hpp"
#include "runtime/fields/text.hpp"
#include "runtime/fields/zoned.hpp"

#endif  // CAMBIO_RUNTIME_FIELDS_FIELDS_HPP_
