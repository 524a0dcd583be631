#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qmv::engine {

using RequestId = std::uint64_t;
using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";  // GET, POST, PUT or DELETE
  std::string url;
  Headers headers;
  std::string body;             // raw bytes
  bool reportProgress = false;  // upload progress events while the body is sent
  std::string downloadPath;     // when set, a successful answer's body is written to this file
};

struct HttpEvent {
  enum class Kind { Progress, Ended };
  Kind kind = Kind::Ended;
  RequestId id = 0;
  // Ended only:
  bool networkError = false;  // no HTTP answer at all: refused, unreachable, timed out, cancelled
  std::string errorText;
  int status = 0;
  Headers headers;
  std::string body;  // empty when downloaded into downloadPath
  // Both kinds: bytes sent so far for progress, bytes received for the end.
  std::int64_t bytesTransferred = 0;
  std::int64_t bytesTotal = 0;
};

// Asynchronous HTTP. send() returns at once; events arrive later on the app's loop, never inside
// send(). Every request ends with exactly one Ended event, also when it fails or is cancelled.
class Http {
 public:
  using OnEvent = std::function<void(const HttpEvent&)>;
  virtual ~Http() = default;
  virtual RequestId send(HttpRequest request, OnEvent onEvent) = 0;
  virtual void cancel(RequestId id) = 0;
};

}  // namespace qmv::engine
