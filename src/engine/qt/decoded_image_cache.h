#pragma once

#include <QImage>
#include <filesystem>

namespace qmv::engine {

// Asset images kept decoded in a folder, so that a later start maps their pixels instead of
// decoding them again: the login screen's full-screen JPEG alone costs a cold start more than
// everything else it draws. An entry holds the pixels with the size and modification time of the
// file they came from; once that file changes, or when an entry is damaged, the file is decoded
// again and the entry rewritten. Threads may load at once: it keeps no state of its own.
class DecodedImageCache {
 public:
  explicit DecodedImageCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // The file's pixels as kept, mapped from the folder at the cost of a few system calls; a null
  // image when none are kept for the file as it is now.
  QImage kept(const std::filesystem::path& file) const;
  // Keeps the pixels decoded from the file for the next time.
  void keep(const std::filesystem::path& file, const QImage& image) const;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace qmv::engine
