#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/http.h"
#include "engine/lifetime.h"

namespace qmv::engine {

class Loop;
class Platform;

// HTTP that is made, and sends, only once the platform's first frame is out: making the real one
// opens libraries the first screen does not need, and no answer could be drawn on that screen in
// time anyway. Requests sent before then wait and go out in order, under the ids send() gave
// them; from then on requests pass straight through. When the real HTTP cannot be made, every
// request ends with a network error that says why, so that nothing waits for an answer.
class FirstFrameHttp : public Http {
 public:
  using Make = std::function<std::unique_ptr<Http>()>;
  FirstFrameHttp(Platform& platform, Make make);
  ~FirstFrameHttp() override;

  RequestId send(HttpRequest request, OnEvent onEvent) override;
  void cancel(RequestId id) override;

 private:
  struct Waiting {
    RequestId id;
    HttpRequest request;
    OnEvent onEvent;
  };
  void open();
  void sendOn(Waiting waiting);
  // Ends a request that never went out with a network error, on the loop's next turn.
  void endUnsent(RequestId id, OnEvent onEvent, std::string why);

  Loop& loop_;
  Make make_;
  std::vector<Waiting> waiting_;
  // A waiting request once sent on: the real HTTP's id for it, until it has ended.
  std::map<RequestId, RequestId> sentOn_;
  // Above any id an HTTP hands out, so the two never meet.
  RequestId nextWaitingId_ = RequestId{1} << 62;
  std::optional<std::string> failure_;
  Lifetime lifetime_;
  // Last, so that it goes first: none of its answers can reach the members above once they go.
  std::unique_ptr<Http> http_;
};

}  // namespace qmv::engine
