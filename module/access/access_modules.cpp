// The access modules of the module's record files: one kind each, one implementation for all.
//
// ZUVOA01 fixes its record length at 461; the others take the length the file-location table
// gives. ZUVOA02, the operations file, reads keys 2 and 4 through buffers of their own and
// cleans its five text fields before every Insert and Update.
#include "module/access/access_modules.hpp"

#include <span>

#include "cambio/module.h"
#include "cambio/runtime.h"
#include "module/access/access_module.hpp"
#include "records/exchange_amounts.hpp"
#include "runtime/private_data.hpp"

namespace cambio::fx {
namespace {

namespace ea = records::exchange_amounts;

// document-type, document-number, customer-name and the two text fields after it.
constexpr CleanedField kOperationsTexts[] = {
    {ea::document_type.offset, ea::document_type.width()},
    {ea::document_number.offset, ea::document_number.width()},
    {ea::customer_name.offset, ea::customer_name.width()},
    {ea::constant_text.offset, ea::constant_text.width()},
    {ea::constant_number.offset, ea::constant_number.width()},
};

// The eight kinds from ZUVOA04 on share this width. It is the size of the caller's record buffer,
// not the record length of the file: those kinds pass 0 as their fixed length, so a caller has to
// provide 267 bytes whatever length the file-location table gives.
constexpr std::size_t kConfigurationWidth = 267;

// AccessModule keeps a reference to its kind, so the kinds have to outlive the modules; as
// namespace constants they do. The trailing blank makes the name eight characters long, the form
// in which the file creator's key layouts hold it.
constexpr AccessModuleKind kZuvoa01{"ZUVOA01 ", "ZUVOA01", 461, 461, false, {}};
// The width follows the record layout's own length. The true flag belongs with the longer
// parameter list of ZUVOA02: on a kind whose entry point only uses six(), the key buffers would be
// null pointers.
constexpr AccessModuleKind kZuvoa02{"ZUVOA02 ", "ZUVOA02", ea::kLength, 0, true, kOperationsTexts};
constexpr AccessModuleKind kZuvoa04{"ZUVOA04 ", "ZUVOA04", kConfigurationWidth, 0, false, {}};
constexpr AccessModuleKind kZuvoa07{"ZUVOA07 ", "ZUVOA07", kConfigurationWidth, 0, false, {}};
constexpr AccessModuleKind kZuvoa08{"ZUVOA08 ", "zuvoa08", kConfigurationWidth, 0, false, {}};
constexpr AccessModuleKind kZuvoa09{"ZUVOA09 ", "Zuvoa09", kConfigurationWidth, 0, false, {}};
constexpr AccessModuleKind kZuvoa10{"ZUVOA10 ", "ZUVOA10", kConfigurationWidth, 0, false, {}};
constexpr AccessModuleKind kZuvoa11{"ZUVOA11 ", "ZUVOA11", kConfigurationWidth, 0, false, {}};
constexpr AccessModuleKind kZuvoa12{"ZUVOA12 ", "ZUVOA12", kConfigurationWidth, 0, false, {}};
constexpr AccessModuleKind kZuvoa13{"ZUVOA13 ", "ZUVOA13", kConfigurationWidth, 0, false, {}};

// One routine's private data: the access module of its kind.
template <const AccessModuleKind& Kind>
struct Routine : AccessModule {
  // The kind is a template argument, so each kind gives a type of its own that can be built
  // without arguments.
  Routine() : AccessModule(Kind) {}
};

// Kind is deduced from the private data passed in, so an entry point selects its kind, its state
// and its open file just by naming its global.
template <const AccessModuleKind& Kind>
int run(rt::PrivateData<Routine<Kind>>& routine, const AccessCall& call) {
  // The lambda takes the base class, which is enough because call() is the same code for every
  // kind; its result goes back to the host as the return value.
  return routine.run([&](AccessModule& module) { return module.call(call); });
}

// Packs the common parameter list into an AccessCall. The values are matched by position and
// nearly all are char*, so they must keep the member order of AccessCall: a swapped status and key
// number would still compile. The two key buffers stay null until ZUVOA02 fills them.
AccessCall six(void* common, void* operation, void* record, void* status, void* key_number,
               void* open_mode) {
  return {common,
          static_cast<char*>(operation),
          static_cast<char*>(record),
          nullptr,
          nullptr,
          static_cast<char*>(status),
          static_cast<char*>(key_number),
          static_cast<char*>(open_mode)};
}

// One object per routine, because the position block, the open flag and the lengths have to
// survive from call to call while the file stays open, and two files must not share them.
rt::PrivateData<Routine<kZuvoa01>> g_zuvoa01{"ZUVOA01"};
rt::PrivateData<Routine<kZuvoa02>> g_zuvoa02{"ZUVOA02"};
rt::PrivateData<Routine<kZuvoa04>> g_zuvoa04{"ZUVOA04"};
rt::PrivateData<Routine<kZuvoa07>> g_zuvoa07{"ZUVOA07"};
rt::PrivateData<Routine<kZuvoa08>> g_zuvoa08{"ZUVOA08"};
rt::PrivateData<Routine<kZuvoa09>> g_zuvoa09{"ZUVOA09"};
rt::PrivateData<Routine<kZuvoa10>> g_zuvoa10{"ZUVOA10"};
rt::PrivateData<Routine<kZuvoa11>> g_zuvoa11{"ZUVOA11"};
rt::PrivateData<Routine<kZuvoa12>> g_zuvoa12{"ZUVOA12"};
rt::PrivateData<Routine<kZuvoa13>> g_zuvoa13{"ZUVOA13"};

}  // namespace
}  // namespace cambio::fx

using cambio::fx::run;
using cambio::fx::six;

extern "C" {

// C linkage keeps the exported name exactly as written, which a lookup by name depends on.
CAMBIO_RT_API int ZUVOA01(void* c, void* op, void* rec, void* st, void* key, void* mode) {
  return run(cambio::fx::g_zuvoa01, six(c, op, rec, st, key, mode));
}

// The two key buffers stand between the record and the status, so a caller using the shorter list
// of the other routines would have its status taken for the key-2 buffer.
CAMBIO_RT_API int ZUVOA02(void* c, void* op, void* rec, void* key_2_buffer, void* key_4_buffer,
                          void* st, void* key, void* mode) {
  // The shared parameters come from six(); both key buffers have to be set before run(), since the
  // kind tells the module to read keys 2 and 4 through them.
  cambio::fx::AccessCall call = six(c, op, rec, st, key, mode);
  call.key_2_buffer = static_cast<char*>(key_2_buffer);
  call.key_4_buffer = static_cast<char*>(key_4_buffer);
  return run(cambio::fx::g_zuvoa02, call);
}

// This entry point and those below differ only in the global they name. They have the same
// parameters, so naming the wrong global would compile and work on another module's file.
CAMBIO_RT_API int ZUVOA04(void* c, void* op, void* rec, void* st, void* key, void* mode) {
  return run(cambio::fx::g_zuvoa04, six(c, op, rec, st, key, mode));
}

CAMBIO_RT_API int ZUVOA07(void* c, void* op, void* rec, void* st, void* key, void* mode) {
  return run(cambio::fx::g_zuvoa07, six(c, op, rec, st, key, mode));
}

CAMBIO_RT_API int ZUVOA08(void* c, void* op, void* rec, void* st, void* key, void* mode) {
  return run(cambio::fx::g_zuvoa08, six(c, op, rec, st, key, mode));
}

CAMBIO_RT_API int ZUVOA09(void* c, void* op, void* rec, void* st, void* key, void* mode) {
  return run(cambio::fx::g_zuvoa09, six(c, op, rec, st, key, mode));
}

CAMBIO_RT_API int ZUVOA10(void* c, void* op, void* rec, void* st, void* key, void* mode) {
  return run(cambio::fx::g_zuvoa10, six(c, op, rec, st, key, mode));
}

CAMBIO_RT_API int ZUVOA11(void* c, void* op, void* rec, void* st, void* key, void* mode) {
  return run(cambio::fx::g_zuvoa11, six(c, op, rec, st, key, mode));
}

CAMBIO_RT_API int ZUVOA12(void* c, void* op, void* rec, void* st, void* key, void* mode) {
  return run(cambio::fx::g_zuvoa12, six(c, op, rec, st, key, mode));
}

CAMBIO_RT_API int ZUVOA13(void* c, void* op, void* rec, void* st, void* key, void* mode) {
  return run(cambio::fx::g_zuvoa13, six(c, op, rec, st, key, mode));
}

}  // extern "C"
