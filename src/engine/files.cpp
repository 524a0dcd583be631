/*
 * Reads whole files as raw bytes and replaces files in a single step. A write fills and closes its
 * temporary file before the rename, and a failed write or rename removes that file again.
 */
#include "engine/files.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <system_error>

namespace qmv::engine {

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         bool ownerOnly) {
  namespace fs = std::filesystem;
  static std::atomic<unsigned> counter{0};
  fs::path temp = path;
  // The counter gives each call in this process its own temporary name, even for the same target.
  temp += ".tmp" + std::to_string(counter++);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // The permissions are narrowed while the file is still empty, before the bytes go in.
    if (ownerOnly) {
      std::error_code ignored;
      fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write,
                      fs::perm_options::replace, ignored);
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings a late write error to light before the rename can replace the old content.
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      fs::remove(temp, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::rename(temp, path, error);
  if (error) {
    fs::remove(temp, error);
    return false;
  }
  return true;
}

}  // namespace qmv::engine
