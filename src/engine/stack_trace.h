#pragma once

#include <string>

namespace qmv::engine {

// The calls that led here, one frame a line, for the diagnostic log; empty where the platform
// cannot tell.
std::string stackTrace();

}  // namespace qmv::engine
