#pragma once

#include <map>
#include <memory>

#include "engine/http.h"
#include "engine/loop.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace qmv::engine {

// Http over QNetworkAccessManager. Every request carries a transfer time-out, so that a backend
// that never answers ends the request with a network error instead of hanging a screen.
class QtHttp : public Http {
 public:
  QtHttp(Loop& loop, int timeoutMs);
  ~QtHttp() override;

  RequestId send(HttpRequest request, OnEvent onEvent) override;
  void cancel(RequestId id) override;

 private:
  void finish(RequestId id);

  struct Pending {
    QNetworkReply* reply = nullptr;
    std::string downloadPath;
    OnEvent onEvent;
  };
  Loop& loop_;
  int timeoutMs_;
  std::unique_ptr<QNetworkAccessManager> manager_;
  RequestId nextId_ = 1;
  std::map<RequestId, Pending> pending_;
};

}  // namespace qmv::engine
