#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qmv::backend {

// The pieces of the text between occurrences of the delimiter. Empty pieces are kept, except one
// at the very start (a text that begins with the delimiter) and one at the very end (nothing after
// the last delimiter); a text without the delimiter is one piece, an empty text none.
// "a,b,,c," cut at "," gives a, b, "", c.
std::vector<std::string> split(std::string_view text, std::string_view delimiter);

// Directory answers are cut at fixed markers, not parsed as XML: this is the text after the first
// "tag>" up to the next one, with every ">" and every "</" taken out. The marker also matches the
// end of a longer tag name, so the first "tid>" may well be the end of "parentid>": callers rely on
// that.
std::optional<std::string> tagValue(std::string_view piece, std::string_view tag);

// The decimal integer that the tag's value begins with. A value cut from the end of a longer tag
// name ("5</paren" read as "5paren" for "tid") still yields its number, as callers expect.
std::optional<long long> tagNumber(std::string_view piece, std::string_view tag);

}  // namespace qmv::backend
