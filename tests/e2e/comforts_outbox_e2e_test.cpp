// The outbox against the local backend: texts written while Parse Server is down wait on the
// phone, outlive the app, and go once each, in order, with their copy, push and transcript, when
// the app and Parse Server are started again.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/devserver_ctl.h"
#include "support/e2e_phone.h"
#include "support/live_backend.h"
#include "support/live_records.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using testing::E2EPhone;
using testing::LiveBackend;
using testing::liveRecords;
using testing::runDevserverCtl;

using ComfortsE2E = ::testing::Test;

constexpr long long kTherapist = 12;

// A Parse Server process of the test's own beside the devserver's, on the same database and
// handing its pushes to the same gateway, so that the test can stop it and start it again while
// the rest of the backend stays up. Its port is the backend's moved by kPortOffset; the
// destructor stops it.
class StoppableParseServer {
 public:
  static constexpr int kPortOffset = 7;

  explicit StoppableParseServer(const std::string& backendUrl) {
    const std::smatch found = [&] {
      std::smatch match;
      std::regex_search(backendUrl, match, std::regex(R"(:(\d+)/)"));
      return match;
    }();
    port_ = std::to_string(std::stoi(found[1]) + kPortOffset);
    url_ = std::regex_replace(backendUrl, std::regex(R"(:\d+/)"), ":" + port_ + "/");
  }
  ~StoppableParseServer() { stop(); }

  // With `requestLog`, the server writes every request it gets to that file.
  bool start(const std::string& requestLog = "") {
    std::map<std::string, std::string> environment = {{"QMV_SETTINGS", QMV_SETTINGS_FILE}};
    if (!requestLog.empty()) environment["QMV_REQUEST_LOG"] = requestLog;
    return runDevserverCtl({"parse-start", port_}, environment, std::chrono::seconds(90));
  }
  bool stop() {
    return runDevserverCtl({"parse-stop", port_}, {{"QMV_SETTINGS", QMV_SETTINGS_FILE}},
                           std::chrono::seconds(60));
  }
  const std::string& url() const { return url_; }

 private:
  std::string port_;
  std::string url_;
};

std::vector<std::string> linesOf(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The requests of the log that begin with `start` and name the text.
std::size_t requestsWith(const std::vector<std::string>& lines, const std::string& start,
                         const std::string& text) {
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
    return line.starts_with(start) && line.find(text) != std::string::npos;
  }));
}

// The kept pushes of the gateway to the therapist that announce a text of Ana's.
std::size_t pushesToTheTherapist(LiveBackend& live) {
  const json kept =
      json::parse(live.get(live.settings.pushGatewayUrl + "pushes").body, nullptr, false);
  if (!kept.is_array()) return 0;
  return static_cast<std::size_t>(std::count_if(kept.begin(), kept.end(), [](const json& push) {
    return push.dump().find("therapist12") != std::string::npos &&
           push.dump().find("ana.pena sent you a message") != std::string::npos;
  }));
}

TEST(ComfortsE2E, TextsWrittenWhileParseServerIsDownGoOnceInOrderAfterTheAppAndItStartAgain) {
  LiveBackend live;
  StoppableParseServer parse(live.settings.backend.url);
  ASSERT_TRUE(parse.start());
  core::Settings settings = live.settings;
  settings.backend.url = parse.url();
  const std::string stem = LiveBackend::unique("Outbox ");
  const std::vector<std::string> texts = {stem + " one", stem + " two", stem + " three"};
  // The therapist's phone is registered, so that the pushes reach a device and are kept.
  E2EPhone therapist(live, "outbox-therapist");
  ASSERT_TRUE(therapist.start());
  ASSERT_TRUE(therapist.signIn("lucia", "demo1234"));
  const std::size_t pushesBefore = pushesToTheTherapist(live);

  {
    E2EPhone parent(live, "outbox-parent", settings);
    ASSERT_TRUE(parent.start());
    ASSERT_TRUE(parent.signIn("ana.pena", "demo1234"));
    ASSERT_TRUE(parent.closeAlert("Welcome!"));
    ASSERT_TRUE(parent.openConversation(ListEntry::Type::Therapist, kTherapist));
    ASSERT_TRUE(parse.stop());
    for (const auto& text : texts) {
      ASSERT_TRUE(parent.send(text));
      ASSERT_TRUE(live.waitUntil([&] {
        const LoadedMessage* row = parent.find(text);
        return row && row->waiting();
      })) << text;
    }
    EXPECT_TRUE(parent.deliveryLineSays("Waiting to send"));
    parent.shoot("/tmp/qmv-shots/e2e-outbox-waiting.png");
    EXPECT_EQ(parent.app().outbox().waiting().size(), 3u);
  }  // the app is closed with its texts still waiting

  EXPECT_TRUE(liveRecords(live, "Message", {{"text", {{"$regex", stem}}}}).empty());
  const std::filesystem::path log = live.tmp.path() / "outbox-requests.log";
  ASSERT_TRUE(parse.start(log.string()));
  E2EPhone parent(live, "outbox-parent", settings);
  ASSERT_TRUE(parent.startSignedIn());
  ASSERT_EQ(parent.app().outbox().waiting().size(), 3u) << "kept beside the profile";
  ASSERT_TRUE(parent.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(live.waitUntil(
      [&] {
        return parent.app().outbox().waiting().empty() &&
               pushesToTheTherapist(live) >= pushesBefore + texts.size();
      },
      std::chrono::seconds(40)))
      << "the waiting texts did not go once the app was signed in again";

  const auto stored = liveRecords(live, "Message", {{"text", {{"$regex", stem}}}});
  ASSERT_EQ(stored.size(), texts.size()) << "each text stored once";
  std::vector<json> byTime = stored;
  std::sort(byTime.begin(), byTime.end(), [](const json& a, const json& b) {
    return a.value("createdAt", "") < b.value("createdAt", "");
  });
  const std::vector<std::string> lines = linesOf(log);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    EXPECT_EQ(byTime[i].value("text", ""), texts[i]) << "in the order written";
    EXPECT_EQ(liveRecords(live, "Message1", {{"text", texts[i]}}).size(), 1u) << "its copy";
    EXPECT_EQ(requestsWith(lines, "POST /classes/Message ", texts[i]), 1u);
    // Each transcript names its own text; the day's record keeps the last of them.
    EXPECT_GE(requestsWith(lines, "PUT /classes/QVStatusUpdate/", texts[i]) +
                  requestsWith(lines, "POST /classes/QVStatusUpdate ", texts[i]),
              1u)
        << "its transcript";
  }
  EXPECT_EQ(pushesToTheTherapist(live), pushesBefore + texts.size()) << "one push each";
  EXPECT_FALSE(
      liveRecords(live, "QVStatusUpdate", {{"statusUpdate", {{"$regex", texts.back()}}}}).empty());

  // The conversation shows them stored, the newest delivered.
  ASSERT_TRUE(parent.openConversation(ListEntry::Type::Therapist, kTherapist));
  for (const auto& text : texts) EXPECT_NE(parent.find(text), nullptr) << text;
  EXPECT_TRUE(live.waitUntil([&] { return parent.deliveryLineSays("Delivered"); }));
  parent.shoot("/tmp/qmv-shots/e2e-outbox-delivered.png");
}

}  // namespace
}  // namespace qmv::scenes
