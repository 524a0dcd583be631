#include "backend/json_decode.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace qmv::backend {

namespace {

using nlohmann::json;

// Deeper than any answer nests; a deeper text goes to the general parser, which has no limit.
constexpr int kMaxDepth = 256;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool within(unsigned byte, unsigned low, unsigned high) { return byte >= low && byte <= high; }

// A byte that stands for itself inside a string: no quote, no backslash, no control character and
// no part of a multi-byte character.
bool isPlain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// The decoder of one text. Every reader returns false at the first thing it does not take, and
// the text then goes to nlohmann's parser: what this one takes, it reads as that one does.
class Decoder {
 public:
  explicit Decoder(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  bool document(json& out) {
    skipSpace();
    if (!value(out, 0)) return false;
    skipSpace();
    return at_ == end_;
  }

 private:
  // What JSON counts as white space between tokens, and nothing else.
  void skipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool value(json& out, int depth) {
    if (at_ == end_) return false;
    switch (*at_) {
      case '{':
        return object(out, depth + 1);
      case '[':
        return array(out, depth + 1);
      case '"':
        out = json::value_t::string;
        return string(out.get_ref<json::string_t&>());
      case 't':
        if (!literal("true")) return false;
        out = true;
        return true;
      case 'f':
        if (!literal("false")) return false;
        out = false;
        return true;
      case 'n':
        if (!literal("null")) return false;
        out = nullptr;
        return true;
      default:
        return number(out);
    }
  }

  bool object(json& out, int depth) {
    if (depth > kMaxDepth) return false;
    ++at_;
    out = json::object();
    skipSpace();
    if (at_ != end_ && *at_ == '}') {
      ++at_;
      return true;
    }
    while (true) {
      if (at_ == end_ || *at_ != '"') return false;
      std::string key;
      if (!string(key)) return false;
      skipSpace();
      if (at_ == end_ || *at_ != ':') return false;
      ++at_;
      skipSpace();
      // A key given twice keeps its last value, as nlohmann's parser keeps it.
      if (!value(out[std::move(key)], depth)) return false;
      skipSpace();
      if (at_ == end_) return false;
      if (*at_ == '}') {
        ++at_;
        return true;
      }
      if (*at_ != ',') return false;
      ++at_;
      skipSpace();
    }
  }

  bool array(json& out, int depth) {
    if (depth > kMaxDepth) return false;
    ++at_;
    out = json::array();
    skipSpace();
    if (at_ != end_ && *at_ == ']') {
      ++at_;
      return true;
    }
    while (true) {
      if (!value(out.emplace_back(), depth)) return false;
      skipSpace();
      if (at_ == end_) return false;
      if (*at_ == ']') {
        ++at_;
        return true;
      }
      if (*at_ != ',') return false;
      ++at_;
      skipSpace();
    }
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() ||
        std::memcmp(at_, word.data(), word.size()) != 0) {
      return false;
    }
    at_ += word.size();
    return true;
  }

  // Past the bytes that stand for themselves, eight at a time while none of the eight is a quote,
  // a backslash, a control character or part of a multi-byte character (each test below flags
  // at least the first such byte of the eight, and at times a plain one, which the byte loop
  // then reads).
  void skipPlain() {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    while (end_ - at_ >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, at_, sizeof word);
      const std::uint64_t quotes = word ^ (kOnes * '"');
      const std::uint64_t backslashes = word ^ (kOnes * '\\');
      const std::uint64_t flagged = ((quotes - kOnes) & ~quotes) |
                                    ((backslashes - kOnes) & ~backslashes) | (word - kOnes * 0x20) |
                                    word;
      if ((flagged & kHighs) != 0) break;
      at_ += 8;
    }
    while (at_ != end_ && isPlain(static_cast<unsigned char>(*at_))) ++at_;
  }

  // From the opening quote to past the closing one.
  bool string(std::string& out) {
    ++at_;
    // Most strings hold nothing to decode: the whole of one is copied at once.
    const char* run = at_;
    skipPlain();
    out.assign(run, at_);
    if (at_ != end_ && *at_ == '"') {
      ++at_;
      return true;
    }
    while (at_ != end_) {
      const auto c = static_cast<unsigned char>(*at_);
      if (isPlain(c)) {
        run = at_;
        skipPlain();
        out.append(run, at_);
      } else if (c == '"') {
        ++at_;
        return true;
      } else if (c == '\\') {
        if (!escape(out)) return false;
      } else if (c >= 0x80) {
        const std::size_t length = characterLength();
        if (length == 0) return false;
        out.append(at_, length);
        at_ += length;
      } else {
        return false;  // a control character, which a string must escape
      }
    }
    return false;
  }

  // The bytes of one well-formed UTF-8 character of two to four bytes at the read position, or 0:
  // no overlong form, no surrogate, nothing beyond U+10FFFF (RFC 3629), as nlohmann's lexer reads.
  std::size_t characterLength() const {
    const auto byte = [this](std::size_t i) -> unsigned {
      return i < static_cast<std::size_t>(end_ - at_) ? static_cast<unsigned char>(at_[i]) : 0x100;
    };
    const unsigned first = byte(0);
    const bool tail1 = within(byte(1), 0x80, 0xBF);
    const bool tail2 = within(byte(2), 0x80, 0xBF);
    const bool tail3 = within(byte(3), 0x80, 0xBF);
    if (within(first, 0xC2, 0xDF)) return tail1 ? 2 : 0;
    if (first == 0xE0) return within(byte(1), 0xA0, 0xBF) && tail2 ? 3 : 0;
    if (within(first, 0xE1, 0xEC) || within(first, 0xEE, 0xEF)) return tail1 && tail2 ? 3 : 0;
    if (first == 0xED) return within(byte(1), 0x80, 0x9F) && tail2 ? 3 : 0;
    if (first == 0xF0) return within(byte(1), 0x90, 0xBF) && tail2 && tail3 ? 4 : 0;
    if (within(first, 0xF1, 0xF3)) return tail1 && tail2 && tail3 ? 4 : 0;
    if (first == 0xF4) return within(byte(1), 0x80, 0x8F) && tail2 && tail3 ? 4 : 0;
    return 0;
  }

  // From the backslash to past the escape.
  bool escape(std::string& out) {
    ++at_;
    if (at_ == end_) return false;
    switch (*at_++) {
      case '"':
        out += '"';
        return true;
      case '\\':
        out += '\\';
        return true;
      case '/':
        out += '/';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    long codepoint = hexUnit();
    if (codepoint >= 0xD800 && codepoint <= 0xDBFF) {
      // A high surrogate stands only in a pair, right before its low surrogate.
      if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
      at_ += 2;
      const long low = hexUnit();
      if (low < 0xDC00 || low > 0xDFFF) return false;
      codepoint = 0x10000 + ((codepoint - 0xD800) << 10) + (low - 0xDC00);
    } else if (codepoint < 0 || (codepoint >= 0xDC00 && codepoint <= 0xDFFF)) {
      return false;
    }
    appendUtf8(out, static_cast<std::uint32_t>(codepoint));
    return true;
  }

  // The four hex digits of a \u escape, or -1.
  long hexUnit() {
    if (end_ - at_ < 4) return -1;
    long unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *at_++;
      int digit = 0;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return -1;
      }
      unit = unit * 16 + digit;
    }
    return unit;
  }

  static void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  // JSON's number grammar, then nlohmann's types: an integer without a fraction or exponent is
  // unsigned when positive and signed when negative, as long as it fits in 64 bits; every other
  // number is a double. A double out of range is left to nlohmann's parser, which then reads it.
  bool number(json& out) {
    const char* start = at_;
    if (*at_ == '-') ++at_;
    if (at_ == end_) return false;
    if (*at_ == '0') {
      ++at_;
    } else if (*at_ >= '1' && *at_ <= '9') {
      while (at_ != end_ && isDigit(*at_)) ++at_;
    } else {
      return false;
    }
    bool integral = true;
    if (at_ != end_ && *at_ == '.') {
      integral = false;
      ++at_;
      if (at_ == end_ || !isDigit(*at_)) return false;
      while (at_ != end_ && isDigit(*at_)) ++at_;
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      integral = false;
      ++at_;
      if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
      if (at_ == end_ || !isDigit(*at_)) return false;
      while (at_ != end_ && isDigit(*at_)) ++at_;
    }
    if (integral && *start == '-') {
      json::number_integer_t whole = 0;
      const auto [end, error] = std::from_chars(start, at_, whole);
      if (error == std::errc() && end == at_) {
        out = whole;
        return true;
      }
    } else if (integral) {
      json::number_unsigned_t whole = 0;
      const auto [end, error] = std::from_chars(start, at_, whole);
      if (error == std::errc() && end == at_) {
        out = whole;
        return true;
      }
    }
    json::number_float_t real = 0;
    const auto [end, error] = std::from_chars(start, at_, real);
    if (error != std::errc() || end != at_ || !std::isfinite(real)) return false;
    out = real;
    return true;
  }

  const char* at_;
  const char* end_;
};

}  // namespace

std::optional<json> decodeJsonDirectly(std::string_view text) {
  std::optional<json> decoded(std::in_place);
  if (!Decoder(text).document(*decoded)) decoded.reset();
  return decoded;
}

json decodeJson(std::string_view text) {
  if (auto decoded = decodeJsonDirectly(text)) return std::move(*decoded);
  return json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

}  // namespace qmv::backend
