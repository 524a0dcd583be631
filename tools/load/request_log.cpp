/*
 * Turns the load balancer's log into cost per text. Each line inside the time window is reduced to
 * a kind, so requests for different records add up under one name, and the tallies are then
 * divided by the number of texts sent. The kind strings also decide what counts as a push, so
 * requestKind and countRequests must agree on their spelling.
 */
#include "request_log.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace qmv::load {

namespace {

// Empty parts are dropped, so a leading, doubled or trailing slash makes no difference:
// "/1//users/" gives "1" and "users".
std::vector<std::string> segments(const std::string& path) {
  std::vector<std::string> parts;
  std::istringstream in(path);
  std::string part;
  while (std::getline(in, part, '/')) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

}  // namespace

// "GET /1/classes/Message/abc" loses the mount, has its third part replaced and becomes "GET
// /classes/Message/:id".
std::string requestKind(const std::string& method, const std::string& path) {
  std::vector<std::string> parts = segments(path);
  // The mount ("/1") is the same for every request of a backend.
  if (!parts.empty() && parts.front() == "1") parts.erase(parts.begin());
  // classes/NAME/ID, users/ID, installations/ID, sessions/ID: one record of its class.
  const bool classRecord = parts.size() == 3 && parts[0] == "classes";
  const bool namedRecord =
      parts.size() == 2 && (parts[0] == "users" || parts[0] == "installations" ||
                            parts[0] == "sessions" || parts[0] == "roles");
  // `users/me` keeps its last part, because "me" is a fixed name and not a record's id.
  if ((classRecord || namedRecord) && parts.back() != "me") parts.back() = ":id";
  std::string kind = method + " ";
  for (const std::string& part : parts) kind += "/" + part;
  // A path of nothing but the mount, or only slashes, still gets a slash: "GET /".
  return parts.empty() ? kind + "/" : kind;
}

RequestCounts countRequests(std::istream& log, std::int64_t fromMs, std::int64_t toMs) {
  RequestCounts counts;
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream fields(line);
    std::string stamp, method, path;
    if (!(fields >> stamp >> method >> path)) continue;
    const auto dot = stamp.find('.');
    // Exactly three digits' room after the dot: "1700000000.045" has its dot at 10 and 14
    // characters, and becomes 1700000000 * 1000 + 45. A shorter fraction would be read as the
    // wrong number of milliseconds.
    if (dot == std::string::npos || dot == 0 || stamp.size() != dot + 4) continue;
    std::int64_t at = 0;
    // stoll throws on text without a number and on one too large; such a line is passed over like
    // the other malformed ones.
    try {
      at = std::stoll(stamp.substr(0, dot)) * 1000 + std::stoll(stamp.substr(dot + 1));
    } catch (const std::exception&) {
      continue;
    }
    if (at < fromMs || at >= toMs) continue;
    const std::string kind = requestKind(method, path);
    ++counts.total;
    ++counts.byKind[kind];
    if (kind == "POST /functions/sendPush" || kind == "POST /push") ++counts.pushes;
  }
  return counts;
}

std::vector<Figure> requestFigures(const std::filesystem::path& log, std::int64_t fromMs,
                                   std::int64_t toMs, std::size_t texts) {
  std::ifstream in(log);
  const RequestCounts counts = countRequests(in, fromMs, toMs);
  // With no texts the rates are 0 instead of a division by zero, and the goals below test texts >
  // 0 so that those zeros do not pass.
  const double perText = texts == 0 ? 0 : 1.0 / static_cast<double>(texts);
  std::vector<std::pair<std::size_t, std::string>> kinds;
  for (const auto& [kind, n] : counts.byKind) kinds.emplace_back(n, kind);
  // Sorting the reversed range puts the largest count first.
  std::sort(kinds.rbegin(), kinds.rend());
  std::cout << "load: " << counts.total << " requests for " << texts << " texts; per text:";
  for (const auto& [n, kind] : kinds) {
    std::cout << " " << kind << " " << fixed(static_cast<double>(n) * perText, 2) << ";";
  }
  std::cout << "\n";
  const double requests = static_cast<double>(counts.total) * perText;
  const double pushes = static_cast<double>(counts.pushes) * perText;
  return {
      {"load requests per text", requests, "", "<= 8", texts > 0 && requests <= 8},
      {"load pushes per text", pushes, "", "<= 1", texts > 0 && pushes <= 1.0},
  };
}

}  // namespace qmv::load
