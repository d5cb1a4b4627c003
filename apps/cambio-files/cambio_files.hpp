// What the library of cambio-files (cambio-files-commands, which the tool cambio-files and the
// command-line host cambio both link) gives another tool: its commands on one record file, the
// save file they write and load, and the pieces a backup and a restore of a whole root are made
// of. A tool outside apps/cambio-files includes this header only; the rest of the folder is the
// library's own.
#ifndef CAMBIO_APPS_CAMBIO_FILES_CAMBIO_FILES_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_CAMBIO_FILES_HPP_

// The commands (stat, save, load, copy ...) and how one ends: its exit code or a Failure that
// names the file and the cause.
#include "apps/cambio-files/commands.hpp"
#include "apps/cambio-files/failure.hpp"

// The record files of a root, each opened through RECMGR, its specification read by Stat, its
// host path checked, the record manager's statuses in words.
#include "apps/cambio-files/file_specification.hpp"
#include "apps/cambio-files/host_file_name.hpp"
#include "apps/cambio-files/record_file.hpp"
#include "apps/cambio-files/root_listing.hpp"
#include "apps/cambio-files/status_words.hpp"

// The save file of one record file, with its checksum and its little-endian numbers.
#include "apps/cambio-files/crc32.hpp"
#include "apps/cambio-files/little_endian.hpp"
#include "apps/cambio-files/save_file.hpp"

// Files written and read with care: the operator's own files, a new file put in place whole,
// paths below a folder opened without following links, an owned descriptor and a stream on it.
#include "apps/cambio-files/descriptor.hpp"
#include "apps/cambio-files/descriptor_stream.hpp"
#include "apps/cambio-files/local_file.hpp"
#include "apps/cambio-files/new_file_below.hpp"
#include "apps/cambio-files/no_link_open.hpp"

// Words for a person or a program: "3 records", and a JSON string of some bytes.
#include "apps/cambio-files/counted.hpp"
#include "apps/cambio-files/json_string.hpp"

#endif  // CAMBIO_APPS_CAMBIO_FILES_CAMBIO_FILES_HPP_
