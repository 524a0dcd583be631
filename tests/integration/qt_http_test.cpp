/*
 * Checks how the Qt HTTP client reports the ways a request can end: a silent peer and a refused
 * connection are network errors, while an HTTP error status counts as an answer. A download must
 * write the body to the given file unchanged. Requests return at once and report through
 * callbacks, so each test stores the event and lets LiveBackend run the loop until it is there.
 */
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include "engine/files.h"
#include "engine/qt/network_module.h"
#include "engine/qt/qt_application.h"
#include "engine/qt/qt_loop.h"
#include "support/live_backend.h"

namespace qmv::engine {
namespace {

using qmv::testing::LiveBackend;

// A peer that accepts the connection and then never says a word.
class SilentServer {
 public:
  // Port 0 lets the system pick a free port, which url() then reads back. Connections are accepted
  // but never read or answered, so only the client's own time-out can end a request.
  SilentServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (auto* socket = server_.nextPendingConnection()) sockets_.push_back(socket);
    });
  }
  std::string url() const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/";
  }

 private:
  QTcpServer server_;
  std::vector<QTcpSocket*> sockets_;
};

TEST(QtHttp, PeerThatNeverAnswersEndsAsNetworkErrorAfterTheTimeout) {
  qmv::engine::ensureQtApplication();
  LiveBackend live;  // only for its bounded wait on the Qt loop
  SilentServer silent;
  QtLoop loop;
  // The 300 ms time-out lies far below the 10 s wait further down, so a client that ignores it
  // fails the test instead of hanging it.
  const auto http = networkModule().makeHttp(loop, /*timeoutMs=*/300);

  std::optional<HttpEvent> ended;
  HttpRequest request;
  request.method = "POST";
  request.url = silent.url() + "classes/Message";
  request.body = "{}";
  http->send(request, [&](const HttpEvent& e) {
    if (e.kind == HttpEvent::Kind::Ended) ended = e;
  });
  ASSERT_TRUE(live.waitUntil([&] { return ended.has_value(); }, std::chrono::seconds(10)));
  EXPECT_TRUE(ended->networkError);
  // Status 0 means no HTTP status line ever came.
  EXPECT_EQ(ended->status, 0);
}

TEST(QtHttp, RefusedConnectionIsANetworkErrorAndHttpErrorsAreAnswers) {
  LiveBackend live;
  std::optional<HttpEvent> refused;
  HttpRequest request;
  request.url = "http://127.0.0.1:1/nothing-listens-here";
  live.http().send(request, [&](const HttpEvent& e) { refused = e; });
  ASSERT_TRUE(live.waitUntil([&] { return refused.has_value(); }));
  EXPECT_TRUE(refused->networkError);

  const auto missing = live.get(live.settings.backend.url + "no-such-route");
  // The server did reply, so callers must look at the status, not at networkError, to notice this
  // failure.
  EXPECT_FALSE(missing.networkError);
  EXPECT_GE(missing.status, 400);
}

TEST(QtHttp, DownloadsIntoAFile) {
  LiveBackend live;
  ASSERT_TRUE(live.openSession("ana.pena", "demo1234")) << "uploads need a session";
  // The control characters show that the bytes come back as they are, not treated as text.
  const std::string bytes = "downloaded bytes \x01\x02";
  ASSERT_TRUE(writeFileAtomically(live.tmp.path() / "note.txt", bytes));
  auto uploaded = live.await([&](auto cb) {
    live.client().uploadFile({{"filename", "note.txt"}}, cb);
  });
  ASSERT_TRUE(uploaded.ok());

  std::optional<HttpEvent> ended;
  HttpRequest request;
  request.url = (*uploaded.response)["url"];
  request.downloadPath = (live.tmp.path() / "copy.txt").string();
  live.http().send(request, [&](const HttpEvent& e) { ended = e; });
  ASSERT_TRUE(live.waitUntil([&] { return ended.has_value(); }));
  EXPECT_FALSE(ended->networkError);
  EXPECT_EQ(readFile(live.tmp.path() / "copy.txt"), bytes);
}

}  // namespace
}  // namespace qmv::engine
