#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace qmv::testing {

// Runs devserver/ctl with the arguments and these variables added to the environment, while Qt's
// event loop keeps turning (the phones of a test live on meanwhile); false when it fails or
// takes longer than the bound.
bool runDevserverCtl(const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment,
                     std::chrono::seconds bound);

}  // namespace qmv::testing
