#pragma once

#include <string_view>

namespace qmv::core {

// A text of nothing but blanks, tabs and line breaks (or of nothing): there is nothing to send.
// Any other character, also a single one ("k", "?", "1"), makes a message.
bool isBlankText(std::string_view text);

}  // namespace qmv::core
