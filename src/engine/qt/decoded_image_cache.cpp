#include "engine/qt/decoded_image_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QColorSpace>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "engine/files.h"

namespace qmv::engine {

namespace {

constexpr std::array<char, 8> kMagic = {'Q', 'M', 'V', 'P', 'I', 'X', '1', '\0'};

// What an entry says of the file it was decoded from, and of its pixels, which follow it.
struct Header {
  std::array<char, 8> magic = kMagic;
  std::int64_t sourceSize = 0;
  std::int64_t sourceModified = 0;  // the file clock's ticks
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bytesPerLine = 0;
  std::int32_t format = 0;
};

struct Source {
  std::int64_t size = 0;
  std::int64_t modified = 0;
};

std::optional<Source> sourceOf(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error) return std::nullopt;
  const auto modified = std::filesystem::last_write_time(file, error);
  if (error) return std::nullopt;
  return Source{static_cast<std::int64_t>(size), modified.time_since_epoch().count()};
}

// Named after the file's whole path: two asset folders may hold files of one name.
// `kind` tells the decoded pixels from those kept as drawn.
std::filesystem::path entryFor(const std::filesystem::path& folder,
                               const std::filesystem::path& file, const char* kind) {
  const std::string path = std::filesystem::absolute(file).lexically_normal().string();
  return folder /
         (std::to_string(std::hash<std::string>{}(path)) + "-" + file.filename().string() + kind);
}

constexpr const char* kDecodedKind = ".pixels";
constexpr const char* kDrawnKind = ".drawn";

// Only pixels that say all about the image: a colour table or colour space would be lost.
bool keepable(const QImage& image) {
  return !image.isNull() && image.colorCount() == 0 && !image.colorSpace().isValid() &&
         image.pixelFormat().colorModel() != QPixelFormat::Indexed;
}

struct Mapping {
  void* address;
  std::size_t length;
};

void unmap(void* info) {
  const auto* mapping = static_cast<Mapping*>(info);
  munmap(mapping->address, mapping->length);
  delete mapping;
}

// The entry's pixels, mapped, when it was decoded from the file as it is now. The header is read
// apart from the mapping: touching the mapping brings a whole block of the file into memory, and
// an asset drawn from its kept drawing never touches its decoded pixels.
QImage mapEntry(const std::filesystem::path& entry, const Source& source) {
  const int fd = open(entry.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat status {};
  Header header;
  const bool read = fstat(fd, &status) == 0 && status.st_size >= std::int64_t{sizeof(Header)} &&
                    pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
  const auto length = static_cast<std::size_t>(status.st_size);
  const auto format = static_cast<QImage::Format>(header.format);
  const bool known =
      header.format > QImage::Format_Invalid && header.format < QImage::NImageFormats;
  const bool valid =
      read && header.magic == kMagic && header.sourceSize == source.size &&
      header.sourceModified == source.modified && known && header.width > 0 && header.height > 0 &&
      header.bytesPerLine >=
          (std::int64_t{header.width} * QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8 &&
      length == sizeof(Header) + std::size_t(header.height) * std::size_t(header.bytesPerLine);
  void* address = valid ? mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  close(fd);
  if (address == MAP_FAILED) return {};
  // Read-only pixels: anything that would write to them gets a copy of its own first.
  return QImage(static_cast<const uchar*>(address) + sizeof(Header), header.width, header.height,
                header.bytesPerLine, format, unmap, new Mapping{address, length});
}

void writeEntry(const std::filesystem::path& entry, const Source& source, const QImage& image) {
  Header header;
  header.sourceSize = source.size;
  header.sourceModified = source.modified;
  header.width = image.width();
  header.height = image.height();
  header.bytesPerLine = static_cast<std::int32_t>(image.bytesPerLine());
  header.format = image.format();
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  bytes.append(reinterpret_cast<const char*>(image.constBits()),
               static_cast<std::size_t>(image.sizeInBytes()));
  std::error_code ignored;
  std::filesystem::create_directories(entry.parent_path(), ignored);
  // A cache that cannot be written only costs the next start its decoding.
  writeFileAtomically(entry, bytes);
}

}  // namespace

QImage DecodedImageCache::kept(const std::filesystem::path& file) const {
  const auto source = sourceOf(file);
  return source ? mapEntry(entryFor(folder_, file, kDecodedKind), *source) : QImage();
}

void DecodedImageCache::keep(const std::filesystem::path& file, const QImage& image) const {
  const auto source = sourceOf(file);
  if (source && keepable(image)) writeEntry(entryFor(folder_, file, kDecodedKind), *source, image);
}

QImage DecodedImageCache::keptDrawn(const std::filesystem::path& file, QSize size) const {
  const auto source = sourceOf(file);
  if (!source) return {};
  QImage drawn = mapEntry(entryFor(folder_, file, kDrawnKind), *source);
  return drawn.size() == size ? drawn : QImage();
}

void DecodedImageCache::keepDrawn(const std::filesystem::path& file, const QImage& drawn) const {
  const auto source = sourceOf(file);
  if (source && keepable(drawn)) writeEntry(entryFor(folder_, file, kDrawnKind), *source, drawn);
}

}  // namespace qmv::engine
