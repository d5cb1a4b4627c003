#include "apps/cambio/backup/snapshot_save.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <optional>
#include <string_view>

#include "apps/cambio-files/cambio_files.hpp"
#include "apps/cambio/interruption.hpp"
#include "cambio/recmgr.h"

namespace cambio::app {
namespace {

// The walk's callbacks stop it with this answer when the save file cannot take what comes; the
// reason is kept in the walk.
constexpr int kStopped = -1;

// What the callbacks write into, called from inside the record manager: nothing may be thrown
// through it.
struct SaveWalk {
  explicit SaveWalk(const std::string& save_path) : save(save_path, false), path(save_path) {}

  int take_spec(std::string_view image) {
    files::ParsedSpec parsed = files::parse_file_spec(image);
    if (!parsed.spec)
      return stop("the record manager gave no usable file specification: " + parsed.refusal);
    saved.spec = std::move(*parsed.spec);
    writer.emplace(save.stream(), saved.spec);
    return written();
  }

  int take_record(std::string_view record) {
    // A long file is left between two records once a signal came; the save file goes with it.
    if (interrupted()) return stop(Interrupted().what());
    writer->add(record);
    saved.tally.add(record);
    return written();
  }

  // The save file is the one that failed, not the record file read.
  int written() {
    if (save.stream()) return 0;
    const int error = errno;
    return stop(fmt::format("its save file {} cannot be written: {}", path,
                            error == ENOSPC ? "the disk is full"
                            : error != 0    ? std::strerror(error)
                                            : "the disk may be full"));
  }
  int stop(std::string why) {
    problem = std::move(why);
    return kStopped;
  }

  files::ReplacingFile save;
  std::string path;
  std::optional<files::SaveWriter> writer;
  SavedRecords saved;
  std::string problem;
};

template <int (SaveWalk::*take)(std::string_view)>
int deliver(const void* bytes, unsigned length, void* context) {
  auto& walk = *static_cast<SaveWalk*>(context);
  try {
    return (walk.*take)({static_cast<const char*>(bytes), length});
  } catch (const std::exception& error) {
    return walk.stop(error.what());
  }
}

}  // namespace

SavedRecords save_snapshot(const std::string& host_path, const std::string& save_path) {
  const files::PathField field = files::path_field(host_path);
  const std::string name(field.data(), field.size());
  SaveWalk walk(save_path);
  const int status = recmgr_snapshot_walk(name.c_str(), deliver<&SaveWalk::take_spec>,
                                          deliver<&SaveWalk::take_record>, &walk);
  if (status == kStopped && interrupted()) throw Interrupted();
  if (status == kStopped) throw files::Failure(fmt::format("{}: {}", host_path, walk.problem));
  if (status != RECMGR_STATUS_OK) throw files::Failure(files::file_failure(host_path, status));
  const std::uint32_t counted = walk.saved.spec.record_count;
  if (counted != 0xFFFFFFFFu && counted != walk.saved.tally.records())
    throw files::Failure(fmt::format("{}: the record manager counted {} but gave {}", host_path,
                                     counted,
                                     files::counted(walk.saved.tally.records(), "record")));
  walk.writer->finish();
  walk.save.commit();
  return walk.saved;
}

SavedRecords read_save_file(const std::string& save_path) {
  std::ifstream in = files::open_for_reading(save_path);
  return read_save_file(in, save_path);
}

SavedRecords read_save_file(std::istream& in, const std::string& name) {
  files::SaveReader reader(in, name);
  SavedRecords saved;
  std::string record;
  while (reader.next(record)) saved.tally.add(record);
  saved.spec = reader.spec();
  return saved;
}

}  // namespace cambio::app
