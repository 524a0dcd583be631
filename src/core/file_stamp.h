#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace qmv::core {

// What a file looked like when it was read (its modification time and size), so that a reader
// can tell without reading it again that nobody has written it since. File systems keep
// modification times in coarse steps (milliseconds on ext4, two seconds on FAT), so a write
// right after a read may leave time and size as they were: a stamp vouches for the file only once
// its time lies further back than any such step.
struct FileStamp {
  std::filesystem::file_time_type written;
  std::uintmax_t size = 0;
  bool settled = false;

  // None when the file is missing or cannot be looked at.
  static std::optional<FileStamp> of(const std::filesystem::path& file);

  // The file still carries this stamp, and the stamp is settled.
  bool vouchesFor(const std::filesystem::path& file) const;
};

}  // namespace qmv::core
