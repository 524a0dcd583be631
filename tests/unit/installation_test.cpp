/*
 * Checks how the app registers a device with the backend and keeps its install log there.
 * DeviceInstallation reads the stored profile, sends a request and, when the answer arrives,
 * writes ids and tokens back to the profile, which may lead to a further request. The tests play
 * the backend by hand through FakeHttp: they call one of the two methods, inspect the last
 * request, answer or fail it and then look at the next request and the profile. Time stands still
 * until a test advances the loop, so retries happen on demand.
 */
#include "backend/installation.h"

#include <gtest/gtest.h>

#include "engine/manual_loop.h"
#include "support/backend_request.h"
#include "support/fake_http.h"
#include "support/fake_keychain.h"
#include "support/temp_dir.h"

namespace qmv::backend {
namespace {

using nlohmann::json;
using qmv::testing::FakeHttp;

constexpr const char* kBackend = "https://backend.test/1/";
// 2024-03-05 03:00 UTC: still the 4th in the pinned time zone (America/Chicago).
constexpr std::int64_t kEveningOfTheFourth = 1'709'607'600'000;

class InstallationTest : public ::testing::Test {
 protected:
  // The backend gives this app its master key, so the installation's id is looked up by token.
  InstallationTest() {
    rest.init({{"appId", "app-id"}, {"apiKey", "rest-key"}, {"masterKey", "master-key"}});
  }

  // Starts from the defaults every time and does not add to what is stored. Ids and tokens left by
  // an earlier case are gone, which lets the tests loop over cases with one fixture.
  void setProfile(const json& fields) {
    json profile = core::ProfileStore::defaults();
    profile.update(fields);
    store.saveGameData(profile);
  }
  json profile() { return store.loadGameData(); }
  static json body(const engine::HttpRequest& request) { return json::parse(request.body); }
  const engine::HttpRequest& request(std::size_t i) const { return http.requests().at(i).request; }
  // The installation lookup as the backend reads it: its whole query.
  json lookupOf(std::size_t i) const {
    const auto lookup = qmv::testing::decodeBackendRequest(request(i)).value();
    // Checks that the request really is an installation query before its parameters are compared.
    EXPECT_TRUE(lookup.isQuery() && lookup.cls == "_Installation") << lookup.url;
    return lookup.params;
  }

  // The order of these members matters, since each is built from those above it: the store needs
  // the directory and the keychain, the client needs http and the loop, and the installation needs
  // the client and the store.
  engine::ManualLoop loop{kEveningOfTheFourth};
  FakeHttp http;
  qmv::testing::FakeKeychain keychain;
  qmv::testing::TempDir tmp;
  core::ProfileStore store{tmp.path(), keychain};
  RestClient rest{{kBackend, "app-id", "rest-key", "", ""}, http, loop, tmp.path()};
  // Read through the lambda whenever the installation asks for it, so a test can change it after
  // the fixture is built.
  std::string platformToken;
  DeviceInstallation installation{rest, store, loop,
                                  engine::Device{"ios", "device-1", "QMV Text", tmp.path(), {}},
                                  [this] { return platformToken; }};
};

TEST_F(InstallationTest, FirstTokenCreatesThenTheKnownInstallationIsUpdated) {
  setProfile({{"therapistID", 7}});
  installation.createInstallation("token-1");

  ASSERT_EQ(http.requests().size(), 1u);
  EXPECT_EQ(request(0).method, "POST");
  EXPECT_EQ(request(0).url, std::string(kBackend) + "installations");
  EXPECT_EQ(body(request(0)), (json{{"channels", {"therapist7", "therapist7ios"}},
                                    {"installationId", "device-1"},
                                    {"appName", "QMV Text"},
                                    {"deviceType", "ios"},
                                    {"deviceToken", "token-1"},
                                    {"onUpdate", 1.56}}));

  // The creation's answer stores the token first and then sets off the look-up by that token. The
  // id "created1" is not taken while a master key is set.
  http.respond(http.lastId(), 201, R"({"objectId":"created1"})");
  EXPECT_EQ(profile()["deviceToken"], "token-1");
  ASSERT_EQ(http.requests().size(), 2u);
  EXPECT_EQ(lookupOf(1), (json{{"where", {{"deviceToken", "token-1"}}}}));

  // When several installations hold the token, the first in the answer is taken.
  http.respond(http.lastId(), 200, R"({"results":[{"objectId":"inst9"},{"objectId":"inst3"}]})");
  EXPECT_EQ(profile()["installationID"], "inst9");

  // A later token is not sent: the update always carries the stored one.
  installation.createInstallation("token-2");
  ASSERT_EQ(http.requests().size(), 3u);
  EXPECT_EQ(request(2).method, "PUT");
  EXPECT_EQ(request(2).url, std::string(kBackend) + "installations/inst9");
  // JSON arrays compare in order, so these tests fix the order of the channels too: the update
  // puts the one ending in ios first, while the creation puts it last.
  EXPECT_EQ(body(request(2)), (json{{"channels", {"therapist7ios", "therapist7"}},
                                    {"deviceToken", "token-1"},
                                    {"onUpdate", 1.56}}));
  // The update's success is the end of the chain and sets off no further request.
  http.respond(http.lastId(), 200, "{}");
  EXPECT_EQ(http.requests().size(), 3u);
  EXPECT_EQ(profile()["deviceToken"], "token-1");
}

TEST_F(InstallationTest, ChannelsOfTheSignedInUser) {
  struct Case {
    const char* who;
    json fields;
    json channels;
  };
  // A parent id outranks a therapist id and may be stored as text. A visitor gets no channels even
  // with a parent id, and the list is then sent empty, not left out.
  const Case cases[] = {
      {"parent", {{"parentID", 12}}, {"parent12", "parent12ios"}},
      {"parent id as text", {{"parentID", "12"}, {"therapistID", 7}}, {"parent12", "parent12ios"}},
      {"therapist", {{"therapistID", 7}}, {"therapist7", "therapist7ios"}},
      {"visitor", {{"parentID", 12}, {"visitor", true}}, json::array()},
      {"nobody", json::object(), json::array()},
  };
  for (const auto& c : cases) {
    setProfile(c.fields);
    // The creations are left unanswered, so no installation id is stored and each case sends
    // another creation.
    installation.createInstallation("");
    EXPECT_EQ(body(http.last())["channels"], c.channels) << c.who;
  }
}

TEST_F(InstallationTest, CreationWithoutTokenSendsNoneAndLooksForNoId) {
  setProfile({{"parentID", 12}});
  installation.createInstallation("");
  EXPECT_FALSE(body(http.last()).contains("deviceToken"));
  // The id is looked up by token, so without one there is nothing to ask for. The creation
  // succeeds, yet the profile's installation id stays empty.
  http.respond(http.lastId(), 201, R"({"objectId":"created1"})");

  EXPECT_EQ(http.requests().size(), 1u);
  EXPECT_EQ(profile()["installationID"], "");
  EXPECT_EQ(profile()["deviceToken"], "");
}

// Without the master key the backend refuses every look-up of installations.
TEST_F(InstallationTest, WithoutTheMasterKeyTheCreationsAnswerNamesTheInstallation) {
  // Replaces the keys set in the fixture's constructor, this time with no master key.
  rest.init({{"appId", "app-id"}, {"apiKey", "rest-key"}, {"masterKey", ""}});
  setProfile({{"parentID", 12}});
  installation.createInstallation("new-token");
  http.respond(http.lastId(), 201, R"({"objectId":"created1"})");
  EXPECT_EQ(http.requests().size(), 1u);
  EXPECT_EQ(profile()["installationID"], "created1");
  EXPECT_EQ(profile()["deviceToken"], "new-token");
}

TEST_F(InstallationTest, FailedCreationStillLooksForTheIdOfTheStoredToken) {
  // The stored and the new token differ on purpose. The creation sends the new one, but its
  // failure leaves the stored one in place, and the look-up that follows asks for the stored one.
  setProfile({{"parentID", 12}, {"deviceToken", "stored-token"}});
  installation.createInstallation("new-token");
  EXPECT_EQ(body(http.last())["deviceToken"], "new-token");
  http.failNetwork(http.lastId());

  EXPECT_EQ(profile()["deviceToken"], "stored-token");
  ASSERT_EQ(http.requests().size(), 2u);
  EXPECT_EQ(lookupOf(1), (json{{"where", {{"deviceToken", "stored-token"}}}}));
  // An empty result is no error; the profile simply stays without an id.
  http.respond(http.lastId(), 200, R"({"results":[]})");
  EXPECT_EQ(profile()["installationID"], "");
}

// A sign-in while the backend is down must still reach it: the update and the log go again,
// after growing pauses, until the backend answers; what it refuses is not sent again.
TEST_F(InstallationTest, WritesTheBackendCouldNotTakeGoAgainUntilTaken) {
  setProfile({{"parentID", 12}, {"installationID", "inst9"}, {"logID", "log3"}});
  installation.createInstallation("token");
  installation.createInstallLog();
  ASSERT_EQ(http.requests().size(), 2u);
  // Both kinds of failure count as not answered: a lost connection for the update and a server
  // error for the reading of the log.
  http.failNetwork(http.requests()[0].id);
  http.respond(http.requests()[1].id, 500, R"({"code":1,"message":"Internal server error."})");

  // One millisecond short of the pause nothing may be sent; the next millisecond sends both
  // requests again.
  loop.advance(UnansweredRetry::kFirstPauseMs - 1);
  EXPECT_EQ(http.requests().size(), 2u) << "not at once";
  loop.advance(1);
  ASSERT_EQ(http.requests().size(), 4u);
  EXPECT_EQ(request(2).method, "PUT");
  EXPECT_NE(request(2).url.find("installations/inst9"), std::string::npos);
  EXPECT_EQ(body(request(2))["channels"], json({"parent12ios", "parent12"}));
  EXPECT_NE(request(3).url.find("classes/InstallLog/log3"), std::string::npos);
  http.failNetwork(http.requests()[2].id);
  // A 404 is an answer, so the log is not asked for again and its replacement goes out without a
  // pause. The update, failed by the network once more, keeps waiting.
  http.respond(http.requests()[3].id, 404, R"({"code":101,"error":"Object not found."})");

  // The missing log is replaced by a new one at once; the update goes again after a longer pause.
  ASSERT_EQ(http.requests().size(), 5u);
  EXPECT_EQ(request(4).method, "POST");
  EXPECT_NE(request(4).url.find("classes/InstallLog"), std::string::npos);
  // Twice the first pause is enough for the second retry to go out.
  loop.advance(2 * UnansweredRetry::kFirstPauseMs);
  ASSERT_EQ(http.requests().size(), 6u);
  EXPECT_NE(request(5).url.find("installations/inst9"), std::string::npos);
  http.respond(http.requests()[5].id, 200, R"({"updatedAt":"2024-05-01T00:00:00Z"})");
  http.respond(http.requests()[4].id, 201, R"({"objectId":"log4"})");
  // Waiting for the longest pause shows that neither write has a retry left over.
  loop.advance(UnansweredRetry::kMaxPauseMs);
  EXPECT_EQ(http.requests().size(), 6u) << "taken: nothing goes again";
  EXPECT_EQ(profile()["logID"], "log4");
}

TEST_F(InstallationTest, UpdateTakesThePlatformTokenWhenTheProfileHasNone) {
  json withoutToken = core::ProfileStore::defaults();
  // The field is removed, not emptied, so this covers a profile that has no token entry at all.
  withoutToken.erase("deviceToken");
  withoutToken.update({{"therapistID", 7}, {"installationID", "inst9"}});

  struct Case {
    const char* platform;
    json sent;
  };
  const Case cases[] = {
      {"platform-token",
       {{"channels", {"therapist7ios", "therapist7"}},
        {"deviceToken", "platform-token"},
        {"onUpdate", 1.56}}},
      // An empty token would clear the one the backend holds.
      {"", {{"channels", {"therapist7ios", "therapist7"}}, {"onUpdate", 1.56}}},
  };
  for (const auto& c : cases) {
    // Saved again for each case, because the first case leaves the platform's token in the profile
    // and the second would then find one there.
    store.saveGameData(withoutToken);
    platformToken = c.platform;
    installation.createInstallation("");
    // The platform's answer is stored in both cases, even when it is empty; the request leaves an
    // empty one out.
    EXPECT_EQ(profile()["deviceToken"], c.platform);
    EXPECT_EQ(http.last().url, std::string(kBackend) + "installations/inst9");
    EXPECT_EQ(body(http.last()), c.sent) << c.platform;
  }
}

TEST_F(InstallationTest, StoredIdThatIsNoPlainIdCountsAsNone) {
  // The id becomes the last part of the update's address, where slashes and dots would lead to
  // another class. Such an id is ignored and a new installation is created.
  setProfile({{"therapistID", 7}, {"installationID", "../classes/Message"}});
  installation.createInstallation("");
  EXPECT_EQ(http.last().method, "POST");
  EXPECT_EQ(http.last().url, std::string(kBackend) + "installations");
}

TEST_F(InstallationTest, FirstInstallLogIsCreatedAndRemembered) {
  struct Case {
    const char* who;
    json fields;
    const char* logClass;
    // Without a value the request must have no channels field at all. The whole body is compared
    // below, so an empty list would fail.
    std::optional<json> channels;
  };
  const Case cases[] = {
      {"therapist", {{"therapistID", 7}}, "InstallLog", json{"therapist7", "therapist7ios"}},
      {"visitor", {{"parentID", 12}, {"visitor", true}}, "VisitorInstallLog", std::nullopt},
  };
  for (const auto& c : cases) {
    json fields = c.fields;
    fields["deviceToken"] = "token-1";
    setProfile(fields);
    installation.createInstallLog();

    EXPECT_EQ(http.last().url, std::string(kBackend) + "classes/" + c.logClass) << c.who;
    // MDate is the local day: 03:00 UTC on the 5th is 21:00 on the 4th in Chicago. An id the
    // profile does not set is sent as 0.
    json expected{{"installationId", "device-1"},
                  {"appName", "QMV Text"},
                  {"deviceType", "ios"},
                  {"deviceToken", "token-1"},
                  {"parentID", c.fields.value("parentID", 0)},
                  {"therapistID", c.fields.value("therapistID", 0)},
                  {"MDate", "2024-03-04"},
                  {"onUpdate", 1.56}};
    if (c.channels) expected["channels"] = *c.channels;
    EXPECT_EQ(body(http.last()), expected) << c.who;

    // Another screen saves while the creation is on its way: both changes survive.
    json meanwhile = profile();
    meanwhile["langPreference"] = "spanish";
    store.saveGameData(meanwhile);
    // The answer must add logID to the profile as it is stored by now. Saving a copy taken before
    // the request would undo the change to Spanish.
    http.respond(http.lastId(), 201, R"({"objectId":"log1"})");
    EXPECT_EQ(profile()["logID"], "log1") << c.who;
    EXPECT_EQ(profile()["langPreference"], "spanish") << c.who;
  }
}

TEST_F(InstallationTest, KnownInstallLogIsReadThenOverwritten) {
  struct Case {
    const char* who;
    json fields;
    const char* logClass;
    std::optional<json> channels;
  };
  const Case cases[] = {
      {"parent", {{"parentID", 12}}, "InstallLog", json{"parent12ios", "parent12"}},
      {"visitor", {{"parentID", 12}, {"visitor", true}}, "VisitorInstallLog", std::nullopt},
  };
  for (const auto& c : cases) {
    json fields = c.fields;
    fields.update({{"logID", "log1"}, {"deviceToken", "token-1"}});
    setProfile(fields);
    installation.createInstallLog();

    const std::string record = std::string(kBackend) + "classes/" + c.logClass + "/log1";
    EXPECT_EQ(http.last().method, "GET") << c.who;
    EXPECT_EQ(http.last().url, record) << c.who;
    // The channels in the record are not merged: "old7" is missing from the update, which carries
    // the current user's channels or, for a visitor, none.
    http.respond(http.lastId(), 200, R"({"objectId":"log1","channels":["old7"]})");

    EXPECT_EQ(http.last().method, "PUT") << c.who;
    EXPECT_EQ(http.last().url, record) << c.who;
    // The update leaves out installationId, appName and deviceType, which were sent when the log
    // was created.
    json expected{{"deviceToken", "token-1"},
                  {"parentID", 12},
                  {"therapistID", 0},
                  {"MDate", "2024-03-04"},
                  {"onUpdate", 1.56}};
    if (c.channels) expected["channels"] = *c.channels;
    EXPECT_EQ(body(http.last()), expected) << c.who;
    // Noted before the answer, to show that a successful update is followed by no other request.
    const auto sent = http.requests().size();
    http.respond(http.lastId(), 200, R"({"updatedAt":"2024-03-05T03:00:00.000Z"})");
    EXPECT_EQ(http.requests().size(), sent) << c.who;
    EXPECT_EQ(profile()["logID"], "log1") << c.who;
  }
}

TEST_F(InstallationTest, LogThatTheBackendNoLongerHasIsReplaced) {
  const std::string notFound = R"({"code":101,"error":"Object not found."})";
  // The log can be missing when it is read, or vanish between the reading and the update. Both
  // ways must end in a new log.
  for (const bool goneBeforeTheUpdate : {true, false}) {
    setProfile({{"therapistID", 7}, {"logID", "gone1"}});
    installation.createInstallLog();
    if (goneBeforeTheUpdate) {
      http.respond(http.lastId(), 404, notFound);
    } else {
      http.respond(http.lastId(), 200, R"({"objectId":"gone1"})");
      http.respond(http.lastId(), 404, notFound);
    }

    // The old id is removed before the new log is answered, so a creation that fails does not
    // leave the profile pointing at a record that is gone.
    EXPECT_FALSE(profile().contains("logID"));
    EXPECT_EQ(http.last().method, "POST");
    EXPECT_EQ(http.last().url, std::string(kBackend) + "classes/InstallLog");
    // A replacement counts as a creation, so its channels are in the creation's order.
    EXPECT_EQ(body(http.last())["channels"], json({"therapist7", "therapist7ios"}));
    http.respond(http.lastId(), 201, R"({"objectId":"log2"})");
    EXPECT_EQ(profile()["logID"], "log2");
  }
}

TEST_F(InstallationTest, LogIsKeptWhenTheBackendCannotBeAsked) {
  setProfile({{"therapistID", 7}, {"logID", "log1"}});
  installation.createInstallLog();
  // Unlike a 404, neither a lost connection nor a 500 says that the log is gone, so the id must
  // stay and no new log may be created.
  http.failNetwork(http.lastId());
  installation.createInstallLog();
  http.respond(http.lastId(), 500, R"({"code":1,"message":"Internal server error."})");

  // The two requests are the two readings, one per call. The loop has not been advanced, so no
  // retry has gone out.
  EXPECT_EQ(http.requests().size(), 2u);
  EXPECT_EQ(http.open(), 0u);
  EXPECT_EQ(profile()["logID"], "log1");
}

}  // namespace
}  // namespace qmv::backend
