#pragma once

#include <string>
#include <string_view>

namespace qmv::backend {

// Every byte other than an ASCII letter, digit or underscore becomes "%" and two hex digits:
// stricter than RFC 3986, so nothing in a query value or path segment can change the URL's shape.
std::string percentEncode(std::string_view text);

}  // namespace qmv::backend
