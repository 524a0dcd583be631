#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "figures.h"

namespace qmv::load {

// The requests the load balancer passed on to Parse Server, by kind ("GET /classes/Message"),
// read from its log.
struct RequestCounts {
  std::size_t total = 0;
  // A push asked for, through the `sendPush` function or `/push`. The refresh of the user's other
  // devices (`refreshOtherDevices`) is a request but no push here: the backend pushes for it only
  // when the user has another installation, which no phone of the load has.
  std::size_t pushes = 0;
  std::map<std::string, std::size_t> byKind;
};

// The load balancer's log-format for these lines.
inline constexpr const char* kRequestLogFormat = "%Ts.%ms %HM %HPO %ST";

// A request's kind: its method and path below the mount, one record's id written `:id`.
std::string requestKind(const std::string& method, const std::string& path);

// Counts the lines "<epoch seconds>.<milliseconds> METHOD PATH STATUS" from fromMs (inclusive)
// to toMs (exclusive); lines of another form are passed over.
RequestCounts countRequests(std::istream& log, std::int64_t fromMs, std::int64_t toMs);

// The requests and pushes per text of the texts sent from fromMs to toMs, with the goals (at most
// 8 requests, one push); prints the kinds that make them up first.
std::vector<Figure> requestFigures(const std::filesystem::path& log, std::int64_t fromMs,
                                   std::int64_t toMs, std::size_t texts);

}  // namespace qmv::load
