/*
 * Encodes text byte by byte for use inside a URL, so a space becomes "%20" and a two-byte UTF-8
 * character becomes two escapes.
 */
#include "backend/percent_encoding.h"

namespace qmv::backend {

std::string percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Three characters per byte is the worst case, so the loop never reallocates.
  out.reserve(text.size() * 3);
  for (const char c : text) {
    // A plain char may be negative, which would make the shift below index outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || byte == '_';
    if (plain) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

}  // namespace qmv::backend
