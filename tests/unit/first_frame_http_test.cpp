/*
 * Checks that an Http put in front of the real one keeps requests back until the phone has drawn
 * its first frame. Drawing the frame and turning the loop calls the factory once and sends on what
 * waited; later requests go straight through. The fixture's factory makes a FakeHttp and keeps a
 * pointer to it, through which the tests answer.
 */
#include "engine/first_frame_http.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/qt/headless_platform.h"
#include "engine_test_assets.h"
#include "support/fake_http.h"

namespace qmv::engine {
namespace {

using qmv::testing::FakeHttp;

HttpRequest get(const std::string& url) {
  HttpRequest request;
  request.url = url;
  return request;
}

// A phone before its first frame, whose real HTTP is a fake the test answers.
class FirstFrameHttpTest : public ::testing::Test {
 protected:
  FirstFrameHttpTest()
      : http(phone, [this] {
          ++made;
          auto fake = std::make_unique<FakeHttp>();
          // Ownership leaves with the returned pointer, so real only observes the fake. It is null
          // until the factory has run, and tests must draw the first frame before using it.
          real = fake.get();
          return fake;
        }) {}

  // Sends a request whose events are kept, in order.
  RequestId send(const std::string& url) {
    return http.send(get(url), [this](const HttpEvent& event) { events.push_back(event); });
  }
  void drawFirstFrame() {
    phone.firstFrameDrawn();
    // Reporting the frame is not enough: the loop needs a turn to act on it. Advancing by 0 gives
    // it one without moving the clock.
    phone.manualLoop().advance(0);
  }

  testing::TestAssets assets;
  HeadlessPlatform phone{assets.dir()};
  int made = 0;
  FakeHttp* real = nullptr;
  std::vector<HttpEvent> events;
  FirstFrameHttp http;
};

TEST_F(FirstFrameHttpTest, RequestsWaitForTheFirstFrameThenGoOutInOrderUnderTheirIds) {
  const RequestId first = send("http://backend/first");
  const RequestId second = send("http://backend/second");
  // Time alone must not start the real HTTP, however often the loop turns.
  phone.manualLoop().advance(1000);
  EXPECT_EQ(made, 0) << "the real HTTP was made before the first frame";
  EXPECT_TRUE(events.empty());

  drawFirstFrame();
  ASSERT_EQ(made, 1);
  ASSERT_EQ(real->requests().size(), 2u);
  EXPECT_EQ(real->requests()[0].request.url, "http://backend/first");
  EXPECT_EQ(real->requests()[1].request.url, "http://backend/second");

  // Answered out of order, each answer is told under the id its sender was given.
  real->progress(real->requests()[1].id, 5, 10);
  real->respond(real->requests()[1].id, 200, "two");
  real->failNetwork(real->requests()[0].id);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, HttpEvent::Kind::Progress);
  EXPECT_EQ(events[0].id, second);
  EXPECT_EQ(events[1].id, second);
  EXPECT_EQ(events[1].body, "two");
  EXPECT_EQ(events[2].id, first);
  EXPECT_TRUE(events[2].networkError);

  // From then on a request passes straight through, under the real HTTP's own id.
  const RequestId later = send("http://backend/later");
  EXPECT_EQ(later, real->lastId());
  real->respond(later, 201, "");
  EXPECT_EQ(events.back().id, later);
  EXPECT_EQ(made, 1);
}

TEST_F(FirstFrameHttpTest, ACancelledRequestEndsOnceWhetherItWaitedOrWentOut) {
  const RequestId waiting = send("http://backend/waiting");
  const RequestId sentOn = send("http://backend/sent-on");
  // The waiting request is ended in a later turn of the loop, so a sender never gets its event
  // while still inside cancel().
  http.cancel(waiting);
  EXPECT_TRUE(events.empty()) << "ended inside cancel()";
  drawFirstFrame();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].id, waiting);
  EXPECT_TRUE(events[0].networkError);
  ASSERT_EQ(real->requests().size(), 1u) << "a cancelled request went out";
  EXPECT_EQ(real->requests()[0].request.url, "http://backend/sent-on");

  http.cancel(sentOn);
  EXPECT_TRUE(real->requests()[0].cancelled);
  // Once a request has gone out, cancelling is passed on to the real HTTP, and the sender hears of
  // the end when that one reports it. The event still carries the id from send().
  real->failNetwork(real->requests()[0].id);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].id, sentOn);
}

TEST(FirstFrameHttpFailure, WithoutARealHttpEveryRequestEndsWithTheReason) {
  testing::TestAssets assets;
  HeadlessPlatform phone{assets.dir()};
  // The factory's exception must not escape into the loop. Its text becomes the errorText of the
  // request that waited and of the one sent afterwards.
  FirstFrameHttp http(phone, []() -> std::unique_ptr<Http> {
    throw std::runtime_error("cannot open the network module");
  });
  std::vector<HttpEvent> events;
  const auto keep = [&](const HttpEvent& event) { events.push_back(event); };
  const RequestId before = http.send(get("http://backend/before"), keep);
  phone.firstFrameDrawn();
  phone.manualLoop().advance(0);
  const RequestId after = http.send(get("http://backend/after"), keep);
  // Another turn of the loop lets the end of the second request arrive.
  phone.manualLoop().advance(0);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].id, before);
  EXPECT_EQ(events[1].id, after);
  for (const HttpEvent& event : events) {
    EXPECT_TRUE(event.networkError);
    EXPECT_EQ(event.errorText, "cannot open the network module");
  }
}

}  // namespace
}  // namespace qmv::engine
