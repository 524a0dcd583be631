#include "core/file_stamp.h"

#include <chrono>

namespace qmv::core {
namespace {

// Longer than the coarsest step of a file system's modification times.
constexpr auto kSettledAfter = std::chrono::seconds(2);

}  // namespace

std::optional<FileStamp> FileStamp::of(const std::filesystem::path& file) {
  std::error_code error;
  FileStamp stamp;
  stamp.written = std::filesystem::last_write_time(file, error);
  if (error) return std::nullopt;
  stamp.size = std::filesystem::file_size(file, error);
  if (error) return std::nullopt;
  // The file system's own clock, not the app's: it is the one that wrote the time.
  stamp.settled = stamp.written + kSettledAfter < std::filesystem::file_time_type::clock::now();
  return stamp;
}

bool FileStamp::vouchesFor(const std::filesystem::path& file) const {
  if (!settled) return false;
  const auto now = of(file);
  return now && now->written == written && now->size == size;
}

}  // namespace qmv::core
