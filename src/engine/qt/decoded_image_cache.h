#pragma once

#include <QImage>
#include <filesystem>

namespace qmv::engine {

// Asset images kept decoded in a folder, so that a later start maps their pixels instead of
// decoding them again: the login screen's full-screen JPEG alone costs a cold start more than
// everything else it draws. An entry holds the pixels with the size and modification time of the
// file they came from; once that file changes, or when an entry is damaged, the file is decoded
// again and the entry rewritten. Beside it an asset may keep its pixels as last drawn scaled, at
// the window's own size, so that the next start blits them instead of scaling the whole picture
// down. Threads may load and keep at once: it keeps no state of its own.
class DecodedImageCache {
 public:
  explicit DecodedImageCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // The file's pixels as kept, mapped from the folder at the cost of a few system calls; a null
  // image when none are kept for the file as it is now.
  QImage kept(const std::filesystem::path& file) const;
  // Keeps the pixels decoded from the file for the next time.
  void keep(const std::filesystem::path& file, const QImage& image) const;
  // The file's pixels as drawn at `size` when they were kept so, mapped; a null image when none
  // are kept at that size for the file as it is now.
  QImage keptDrawn(const std::filesystem::path& file, QSize size) const;
  // Keeps the file's pixels as drawn at the picture's size, in place of any other size.
  void keepDrawn(const std::filesystem::path& file, const QImage& drawn) const;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace qmv::engine
