// The decoder of backend answers reads every text as nlohmann's parser reads it: the same values
// of the same types, and a discarded value for the same texts.
#include "backend/json_decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fuzz_input.h"

namespace qmv::backend {
namespace {

using fuzz::identicalJson;
using nlohmann::json;

// The yardstick of these tests: no callback filters the values, and with exceptions turned off a
// text that is no JSON comes back as a discarded value instead of throwing, so good and bad texts
// can be compared alike.
json general(const std::string& text) { return json::parse(text, nullptr, false); }

// Used for failure messages alone; a discarded value gets a word of its own, since it has no JSON
// text to show.
std::string shown(const json& value) { return value.is_discarded() ? "discarded" : value.dump(); }

// How the decoder reads a text: by itself, or by handing it to nlohmann's parser.
enum class Read { Directly, Handed };

// Checks two things at once: decodeJson must agree with nlohmann whichever way it went, and
// decodeJsonDirectly must give a value exactly when the caller expects Directly. For "1e309" the
// direct decoder gives nothing, yet decodeJson still has to answer as nlohmann does, with a
// discarded value.
void expectReadAsNlohmannReadsIt(const std::string& text, Read read) {
  const json decoded = decodeJson(text);
  const json expected = general(text);
  // A plain == would not do: nlohmann holds 5 and 5.0 equal, so a number that changed its type
  // would pass unseen.
  EXPECT_TRUE(identicalJson(decoded, expected))
      << "text: " << text << "\ndecoded: " << shown(decoded) << "\nnlohmann: " << shown(expected);
  const std::optional<json> direct = decodeJsonDirectly(text);
  // Compared both ways, so a text that quietly starts to fall back on nlohmann fails here even
  // though its value is still right.
  EXPECT_EQ(direct.has_value(), read == Read::Directly) << "text: " << text;
  if (direct) {
    EXPECT_TRUE(identicalJson(*direct, expected)) << "text: " << text;
  }
}

TEST(JsonDecode, AnswersAndTheirOddRecordsAreReadAsBefore) {
  // Adjacent literals join into one text, so the commas alone part the cases: the second entry is
  // three literals and one record. A comma lost between two cases would merge them into a text
  // that is no JSON.
  const std::vector<std::string> texts = {
      R"({"results":[]})",
      R"({"results":[{"objectId":"m1","createdAt":"2023-11-01T00:00:00.000Z",)"
      R"("parentSenderID":12,"parentReceiverID":501,"text":"Sofía practised","senderName":"lucia",)"
      R"("dateTime":"11/14/23, 9:07 AM","MDate":"2023-11-14","read":true}]})",
      // Missing fields, and fields in types other writers use.
      R"({"results":[{"objectId":"m2"},{"text":42,"read":"true","parentSenderID":"12",)"
      R"("dateTime":null,"createdAt":["2023"],"MDate":{"$gte":"2023-11-01"},"pid":1007.0}]})",
      // What Parse Server nests: dates, pointers, access lists.
      R"({"createdAt":{"__type":"Date","iso":"2023-11-14T09:07:00.000Z"},)"
      R"("owner":{"__type":"Pointer","className":"_User","objectId":"x9"},)"
      R"("ACL":{"*":{"read":true},"role:staff":{"write":false}}})",
      R"({"code":101,"error":"Object not found."})",
      R"({"code":1,"message":"Internal server error."})",
      R"({"results":[],"count":0})",
      "[]",
      "{}",
      "[[],{},[{}],{\"a\":[]}]",
      "\t\r\n {\n\"a\"\t:\r[ 1 ,2 ]\n , \"b\" : { } }\r\n",
      // Scalars stand alone too.
      R"("text")",
      "true",
      "false",
      "null",
      // The last of two equal keys is kept, whatever either holds.
      R"({"a":1,"a":2})",
      R"({"a":{"b":1},"a":[2]})",
      R"({"a":[1],"a":{"b":2},"c":3})",
      R"({"":1,"":""})",
  };
  // The values would match even if each text were handed over; the second argument is what holds
  // the decoder to reading these itself.
  for (const auto& text : texts) expectReadAsNlohmannReadsIt(text, Read::Directly);
}

// The type follows the spelling first and the size second. A fraction or exponent makes a double,
// so 1e5 is one although it is whole. Digits alone are unsigned up to 18446744073709551615, and
// with a minus they are signed down to -9223372036854775808; one step past either end turns into a
// double.
TEST(JsonDecode, NumbersKeepTheirTypesAndTheirEdges) {
  // 1.7976931348623157e308 is the greatest double and 2.2250738585072014e-308 the smallest normal
  // one. The three texts below that, such as 4.9e-324, are subnormal but not 0, so they stay with
  // the direct decoder. Texts whose digits are all 0, such as 0e0, stay there too.
  const std::vector<std::string> texts = {"0",
                                          "-0",
                                          "5",
                                          "-5",
                                          "5.0",
                                          "-0.0",
                                          "0.5",
                                          "1e5",
                                          "1E+5",
                                          "1e-5",
                                          "2.5E-3",
                                          "1e05",
                                          "0e0",
                                          "-0e-0",
                                          "123456789012345678",
                                          "9223372036854775807",
                                          "9223372036854775808",
                                          "18446744073709551615",
                                          "18446744073709551616",
                                          "99999999999999999999999",
                                          "-9223372036854775808",
                                          "-9223372036854775809",
                                          "-99999999999999999999999",
                                          "1e308",
                                          "1.7976931348623157e308",
                                          "4.9e-324",
                                          "1e-320",
                                          "2.2250738585072011e-308",
                                          "2.2250738585072014e-308",
                                          "0.1",
                                          "3.141592653589793238462643383279502884197",
                                          "[1,-1,1.5,-1.5,1e2,-1e-2]",
                                          R"({"id":12,"pid":"1007","onUpdate":1.56})"};
  for (const auto& text : texts) expectReadAsNlohmannReadsIt(text, Read::Directly);
  // A double out of range, or one that comes out as 0 from its digits, is nlohmann's to read.
  for (const std::string text :
       {"1e309", "-1e309", "1.7976931348623159e308", "1e-400", R"({"id":12,"big":1e999})"}) {
    // Handed over does not mean refused: nlohmann discards 1e309, which has no finite double, but
    // reads 1e-400 as 0.0. Only the comparison inside the helper tells the two outcomes apart.
    expectReadAsNlohmannReadsIt(text, Read::Handed);
  }
  // From here the types are asked for outright, so they hold without the comparison with nlohmann.
  EXPECT_TRUE(decodeJson("5").is_number_unsigned());
  // is_number_integer is true of unsigned values as well, so the second half is what shows that -5
  // is held as signed.
  EXPECT_TRUE(decodeJson("-5").is_number_integer() && !decodeJson("-5").is_number_unsigned());
  EXPECT_TRUE(decodeJson("5.0").is_number_float());
  // One more than the greatest 64-bit unsigned number.
  EXPECT_TRUE(decodeJson("18446744073709551616").is_number_float());
  EXPECT_TRUE(decodeJson("1e309").is_discarded());
}

TEST(JsonDecode, StringsDecodeTheirEscapesAndKeepTheirCharacters) {
  const std::vector<std::string> texts = {
      R"("Sofía, ñandú, 中文, 😀, ❤️")",
      R"("\u00e9\u00E9 \u4e2d \ud83d\ude00 \u2764\ufe0f")",
      R"("quote \" backslash \\ slash \/ \b \f \n \r \t end")",
      R"("\u0000 inside")",
      R"("\u001f\u007f\u0080\u07ff\u0800\uffff")",
      R"("\uD800\uDC00 \uDBFF\uDFFF")",
      R"({"text":"line one\r\nline two","key \"quoted\"":"\\"})",
      R"({"tel":"\u260e 555-0100 addconfirmdeclinebuttons"})",
      R"("")",
      "\"" + std::string(5000, 'x') + "\\n" + std::string(5000, 'y') + "\"",
  };
  for (const auto& text : texts) expectReadAsNlohmannReadsIt(text, Read::Directly);
  // Plain bytes are passed over several at a time: a byte that needs a look of its own is seen
  // wherever it stands among them.
  for (const std::string special : {"\\\"", "\\\\", "\\n", "\\u00e9", "é", "😀"}) {
    // Twenty starts put the special byte at each offset of an eight-byte or sixteen-byte step, and
    // the tail of 0 to 8 bytes varies how much is left after it. With at = 10 the text is ten a,
    // the special one, then a single b.
    for (std::size_t at = 0; at < 20; ++at) {
      expectReadAsNlohmannReadsIt(
          "\"" + std::string(at, 'a') + special + std::string(at % 9, 'b') + "\"", Read::Directly);
    }
  }
  // Each of these spoils the string at whatever place it stands: a bare quote ends it early and
  // leaves a stray quote behind, control bytes must be escaped, \x80 and \x9F continue a character
  // that never began, \xC3 lacks its second byte, \xFF occurs nowhere in UTF-8, and \x is no JSON
  // escape.
  for (const std::string special : {"\"", "\x01", "\x1f", "\x80", "\x9F", "\xC3", "\xFF", "\\x"}) {
    for (std::size_t at = 0; at < 20; ++at) {
      expectReadAsNlohmannReadsIt(
          "\"" + std::string(at, 'a') + special + std::string(at % 9, 'b') + "\"", Read::Handed);
    }
  }
  // Written-out results, so that escapes are also checked against something other than nlohmann.
  EXPECT_EQ(decodeJson(R"("\u00e9\ud83d\ude00")").get<std::string>(), "é😀");
  // The length is given because a string made from the bare literal would end at the zero byte,
  // after "a".
  EXPECT_EQ(decodeJson(R"("a\u0000b")").get<std::string>(), std::string("a\0b", 3));
}

// Handed says only that the direct decoder declines the text; what becomes of it is then
// nlohmann's answer, and that need not be a discarded value.
TEST(JsonDecode, WhatIsNoJsonIsDiscardedAsBefore) {
  // Texts with a zero byte are built with their length, or they would be cut off at it. Among the
  // broken UTF-8, C0 AF, E0 80 AF and F0 80 80 AF are overlong forms of "/", ED A0 80 would be the
  // lone surrogate U+D800, and F4 90 80 80 would be U+110000, one past the last code point.
  const std::vector<std::string> texts = {"",
                                          "   ",
                                          "{",
                                          "}",
                                          "[",
                                          "]",
                                          "[1,]",
                                          "[,1]",
                                          R"({"a":1,})",
                                          R"({"a" 1})",
                                          "{a:1}",
                                          "{'a':1}",
                                          R"({"a":1 "b":2})",
                                          "[01]",
                                          "[-01]",
                                          "[1.]",
                                          "[.5]",
                                          "[+1]",
                                          "[-]",
                                          "[1e]",
                                          "[1e+]",
                                          "[--1]",
                                          "[0x10]",
                                          "[NaN]",
                                          "[Infinity]",
                                          "[-Infinity]",
                                          "[tru]",
                                          "[nul]",
                                          "[True]",
                                          "[nulll]",
                                          R"("unterminated)",
                                          R"("bad \x escape")",
                                          R"("\u12")",
                                          R"("\u12G4")",
                                          R"("\ud800")",
                                          R"("\udc00")",
                                          R"("\ud800\u0041")",
                                          R"("\ud800\ud800")",
                                          R"("\ud800x")",
                                          "\"raw\ttab\"",
                                          "\"raw\nline\"",
                                          "\"raw\x01\"",
                                          "{} {}",
                                          "[1] x",
                                          std::string("{}\0", 3),
                                          std::string("{\"a\":\"b\0\"}", 10),
                                          "\xEF\xBB\xBF{}",
                                          "\xEF\xBB{}",
                                          "\xEF{}",
                                          "\"\xC0\xAF\"",
                                          "\"\xC1\xBF\"",
                                          "\"\xE0\x80\xAF\"",
                                          "\"\xED\xA0\x80\"",
                                          "\"\xF0\x80\x80\xAF\"",
                                          "\"\xF4\x90\x80\x80\"",
                                          "\"\xF5\x80\x80\x80\"",
                                          "\"\x80\"",
                                          "\"\xBF\"",
                                          "\"\xC3\"",
                                          "\"\xC3\x28\"",
                                          "\"\xE4\xB8\"",
                                          "\"\xF0\x9F\x98\"",
                                          "\"\xFF\"",
                                          "\"\xFE\"",
                                          "<html>Bad Gateway</html>",
                                          "502 Bad Gateway",
                                          "\x80",
                                          "nul",
                                          "-",
                                          "1e309"};
  // The byte order mark that nlohmann's parser passes over is among them: it is JSON to that one.
  for (const auto& text : texts) expectReadAsNlohmannReadsIt(text, Read::Handed);
  // The helper only asks for agreement with nlohmann; these two fix the outcome itself, one for
  // grammar and one for UTF-8.
  EXPECT_TRUE(decodeJson("[1,]").is_discarded());
  EXPECT_TRUE(decodeJson("\"\xED\xA0\x80\"").is_discarded());
}

TEST(JsonDecode, NestingBeyondWhatAnswersHoldIsReadToo) {
  // 256 and 257 stand on either side of the deepest nesting that is read directly; 1000 shows that
  // the handover still gives a value well past it.
  for (const int depth : {1, 100, 256, 257, 1000}) {
    const Read read = depth <= 256 ? Read::Directly : Read::Handed;
    expectReadAsNlohmannReadsIt(std::string(depth, '[') + std::string(depth, ']'), read);
    std::string objects;
    // For a depth of 2 this builds {"a":{"a":1}}, so objects are held to the same limit as arrays.
    for (int i = 0; i < depth; ++i) objects += R"({"a":)";
    objects += "1" + std::string(depth, '}');
    expectReadAsNlohmannReadsIt(objects, read);
    // Brackets that are never closed are declined at each depth, even at 1, where the limit plays
    // no part.
    expectReadAsNlohmannReadsIt(std::string(depth, '['), Read::Handed);
  }
}

// Made-up values of every kind, written out in nlohmann's forms and then read back; and the same
// texts with a byte cut, changed or put in, which are mostly no JSON any more.
class MadeUpJson {
 public:
  // One generator feeds each choice, so a fixed seed repeats the same run, and one more or one
  // fewer draw anywhere changes all that follows it. The distributions may differ between standard
  // libraries, so a failing text is best kept from the message.
  explicit MadeUpJson(unsigned seed) : random_(seed) {}

  // Below depth 5 all eight kinds can come up; from there on only cases 0 to 5, which are scalars.
  // That ends the recursion and keeps nesting to five containers at most, far under the 256 levels
  // the direct decoder takes.
  json value(int depth) {
    switch (pick(depth > 4 ? 6 : 8)) {
      case 0:
        return nullptr;
      case 1:
        return pick(2) == 0;
      case 2:
        return text();
      case 3:
        return integer();
      case 4:
        return real();
      case 5:
        return static_cast<json::number_unsigned_t>(random_());
      case 6: {
        json items = json::array();
        for (int i = pick(5); i > 0; --i) items.push_back(value(depth + 1));
        return items;
      }
      default: {
        json fields = json::object();
        // A key drawn twice overwrites its earlier value, so the object may hold fewer fields than
        // were drawn and its written text never repeats a key. Repeated keys are covered by the
        // fixed texts instead.
        for (int i = pick(6); i > 0; --i) fields[text()] = value(depth + 1);
        return fields;
      }
    }
  }

  // Works on its own copy, so the caller can break the same text again and again. The early return
  // is needed because pick(0) would ask for a number between 0 and -1, which the distribution does
  // not allow.
  std::string mutated(std::string text) {
    if (text.empty()) return text;
    const auto at = static_cast<std::size_t>(pick(static_cast<int>(text.size())));
    switch (pick(4)) {
      case 0:
        // As at is below the size, at least one byte goes: [1,2] cut at 3 leaves [1, behind.
        text.resize(at);
        break;
      case 1:
        // The drawn byte may equal the old one, so a "broken" text can come back unchanged.
        text[at] = static_cast<char>(pick(256));
        break;
      case 2:
        // The literal has 17 bytes, counting the three written in hex, so pick(17) never reaches
        // its closing zero. A change to the literal has to change that number too.
        text.insert(at, 1, "\"\\{}[],:.-+e0u\x80\xC3\xED"[pick(17)]);
        break;
      default:
        text.erase(at, 1);
        break;
    }
    return text;
  }

  // Gives 0 to count - 1, both included; count must be at least 1.
  int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

 private:
  // Each piece is whole, valid UTF-8, so any joining of them is valid as well. This matters
  // because dump() throws on a string that is not.
  std::string text() {
    static const std::vector<std::string> pieces = {"a",
                                                    "Z",
                                                    "0",
                                                    " ",
                                                    "\"",
                                                    "\\",
                                                    "/",
                                                    "\b",
                                                    "\f",
                                                    "\n",
                                                    "\r",
                                                    "\t",
                                                    std::string(1, '\0'),
                                                    "\x1f",
                                                    "\x7f",
                                                    "é",
                                                    "ñ",
                                                    "中",
                                                    "😀",
                                                    "\xEF\xBF\xBF",
                                                    "\xF4\x8F\xBF\xBF",
                                                    "text",
                                                    "objectId",
                                                    "addconfirmdeclinebuttons"};
    std::string out;
    // Joins 0 to 7 pieces; 24 is the size of the list above and must follow it, or new pieces are
    // never drawn.
    for (int i = pick(8); i > 0; --i) out += pieces[static_cast<std::size_t>(pick(24))];
    return out;
  }

  // About a third of the draws come from the edges, which random 64-bit numbers would hardly ever
  // hit.
  json integer() {
    static const std::vector<json::number_integer_t> edges = {
        0, -1, 1, 12, 501, INT64_MIN, INT64_MAX, INT64_MIN + 1, -4294967296};
    if (pick(3) == 0) return edges[static_cast<std::size_t>(pick(9))];
    return static_cast<json::number_integer_t>(random_());
  }

  json real() {
    static const std::vector<double> edges = {0.0,
                                              -0.0,
                                              0.1,
                                              1.56,
                                              1e308,
                                              -1e-308,
                                              5e-324,
                                              2.2250738585072014e-308,
                                              1.7976931348623157e308};
    if (pick(3) == 0) return edges[static_cast<std::size_t>(pick(9))];
    double out = 0;
    // Random bits reach doubles of every magnitude, where a uniform range would give almost only
    // large ones. Infinities and NaN are drawn again, because dump() writes them as null and the
    // number would be lost.
    do {
      const std::uint64_t bits = random_();
      std::memcpy(&out, &bits, sizeof out);
    } while (!std::isfinite(out));
    return out;
  }

  std::mt19937_64 random_;
};

TEST(JsonDecode, MadeUpTextsAndTheirBrokenFormsAreReadAsBefore) {
  MadeUpJson made(20231114);
  for (int i = 0; i < 3000; ++i) {
    const json value = made.value(0);
    const std::string text = value.dump(made.pick(2) == 0 ? -1 : 2, ' ', made.pick(2) == 0);
    const std::optional<json> direct = decodeJsonDirectly(text);
    // Whatever nlohmann writes here must be read without the fallback.
    ASSERT_TRUE(direct) << text;
    // Compared with the parsed text and not with value: a signed 12 is written as 12 and read back
    // as unsigned, so its type rightly differs from the one it was made with.
    ASSERT_TRUE(identicalJson(*direct, general(text))) << text;
    for (int k = 0; k < 4; ++k) {
      const std::string broken = made.mutated(text);
      const json expected = general(broken);
      ASSERT_TRUE(identicalJson(decodeJson(broken), expected)) << broken;
      // Which way a broken text goes is left open, since a changed digit may leave good JSON. But
      // if the direct decoder does give a value, it has to be nlohmann's; accepting a text that
      // nlohmann discards fails here.
      if (const auto read = decodeJsonDirectly(broken)) {
        ASSERT_TRUE(identicalJson(*read, expected)) << broken;
      }
    }
  }
}

}  // namespace
}  // namespace qmv::backend
