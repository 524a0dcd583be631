/*
 * Checks the client that asks the backend for directory records and the helpers that take the
 * returned text apart. The first half is pure text work: cutting at a delimiter, reading one tag's
 * value, and judging whether an answer counts as a failure. The fixture then wires a client to a
 * fake network, so each request is held until the test answers it by its id. Callbacks append to
 * one shared list, so the order and number of entries show which callbacks ran, and when.
 */
#include "backend/directory_client.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "backend/directory_text.h"
#include "backend/rest_client.h"
#include "engine/manual_loop.h"
#include "support/fake_http.h"

namespace qmv::backend {
namespace {

using qmv::testing::FakeHttp;

struct SplitCase {
  const char* text;
  const char* delimiter;
  std::vector<std::string> pieces;
};

TEST(Split, KeepsEmptyPiecesButNotALeadingOrTrailingOne) {
  // At most one empty piece is dropped at each end and inner ones stay. ",,a" cuts into two empty
  // pieces and "a", loses the first, and gives {"", "a"}. For "," both pieces are empty ends, so
  // nothing is left. An empty delimiter returns the text whole.
  const SplitCase cases[] = {
      {"a,b,,c,", ",", {"a", "b", "", "c"}},
      {",a", ",", {"a"}},
      {",,a", ",", {"", "a"}},
      {"abc", ",", {"abc"}},
      {"", ",", {}},
      {",", ",", {}},
      {"head<parent>one<parent>two", "<parent>", {"head", "one", "two"}},
      {"<therapist>1</therapist>", "therapist>", {"<", "1</"}},
      {"abc", "", {"abc"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split(c.text, c.delimiter), c.pieces) << '"' << c.text << "\" at " << c.delimiter;
  }
}

// The value and the number are expected separately because a tag can be present without being
// numeric: "ann" has a value but no number.
struct TagCase {
  const char* piece;
  const char* tag;
  std::optional<std::string> value;
  std::optional<long long> number;
};

TEST(TagValue, ReadsTheFirstElementEndingInTheTag) {
  // The value is the second piece after cutting at the tag name plus ">", with the "</" taken out.
  // For "tid" the text starts "<paren", "5</paren", so the value is "5paren" and its leading
  // digits give 5. An empty element is a present but empty value, while a missing tag is nullopt.
  const TagCase cases[] = {
      {"<username>ann</username><pid>17</pid>", "pid", "17", 17},
      {"<username>ann</username>", "pid", std::nullopt, std::nullopt},
      {"<username>ann</username>", "username", "ann", std::nullopt},
      // A longer tag name that ends in the same letters is found first.
      {"<parentid>5</parentid><tid>7</tid>", "tid", "5paren", 5},
      {"<inactive>0</inactive><active>1</active>", "active", "0in", 0},
      {"<pid>3</pid><pid>4</pid>", "pid", "3", 3},
      {"<pid></pid>", "pid", "", std::nullopt},
      {"<firstName>Ana María</firstName>", "firstName", "Ana María", std::nullopt},
      // The piece is cut like any text: nothing before the marker leaves one piece only.
      {"pid>17", "pid", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tagValue(c.piece, c.tag), c.value) << c.piece << " / " << c.tag;
    EXPECT_EQ(tagNumber(c.piece, c.tag), c.number) << c.piece << " / " << c.tag;
  }
}

struct FailureCase {
  const char* name;
  DirectoryAnswer answer;
  bool failed;
};

TEST(DirectoryAnswer, FailureRule) {
  const std::string parents =
      "<parents><parent><username>ann</username><pid>17</pid><parentid>5</parentid>"
      "<password>pw</password></parent></parents>";
  // The markers count anywhere in the text, even inside a user's name, and whatever the status is:
  // the 404 page arrives with status 200. The 502 row has no marker, so there the status alone
  // decides.
  const FailureCase cases[] = {
      {"valid parent list", {false, 200, parents}, false},
      {"network error", {true, 0, ""}, true},
      {"404 text", {false, 200, "<h1>404 Not Found</h1>"}, true},
      {"Error", {false, 200, "Error: no such user"}, true},
      {"Access denied", {false, 200, "Access denied"}, true},
      {"failed", {false, 200, "lookup failed"}, true},
      {"Failed inside a name", {false, 200, parents + "<parent><username>Failedson"}, true},
      {"markers are case sensitive", {false, 200, "an error and ACCESS DENIED"}, false},
      {"server failure without a marker", {false, 502, "<html>Bad Gateway</html>"}, true},
      {"sign-in marker alone", {false, 200, "eeeeeee"}, false},
      {"empty therapist list alone", {false, 200, "<therapists></therapists>"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.answer.failed(), c.failed) << c.name;

  // These two texts pass the plain rule above and fail only when the caller names the extra
  // marker, because what they mean depends on the request that was made.
  const DirectoryAnswer signIn{false, 200, "x eeeeeee x"};
  EXPECT_TRUE(signIn.failed({kSignInFailureMarker}));
  const DirectoryAnswer noTherapists{false, 200, "<therapists></therapists>"};
  EXPECT_TRUE(noTherapists.failed({kEmptyTherapistList}));
  EXPECT_FALSE(DirectoryAnswer({false, 200, parents}).failed({kSignInFailureMarker}));
}

TEST(DirectoryAnswer, OnlyXmlOrJsonIsTheDirectorySpeaking) {
  // Leading white space is skipped before the opening character is judged, so a blank text has
  // nothing to judge and counts as false.
  const std::pair<std::string, bool> cases[] = {
      {"<parents></parents>", true},
      {"\n  <therapist>", true},
      {"{\"password\": \"pw\"}", true},
      {"Service Unavailable", false},
      {"", false},
      {"  \r\n", false},
  };
  for (const auto& [text, speaks] : cases) {
    EXPECT_EQ(DirectoryAnswer({false, 200, text}).isXmlOrJson(), speaks) << text;
  }
}

class DirectoryClientTest : public ::testing::Test {
 protected:
  // The members are already built when this body runs, so the keys are in place before a test
  // sends its first request.
  DirectoryClientTest() { rest.init({{"appId", "app"}, {"apiKey", "rest"}}); }

  DirectoryCallback record() {
    return [this](const DirectoryAnswer& answer) { answers.push_back(answer); };
  }

  // The declaration order matters: rest is constructed from http and loop, and client from rest,
  // so each must come after what it is given.
  engine::ManualLoop loop;
  FakeHttp http;
  RestClient rest{{"https://backend.test/1/", "", "", "", ""}, http, loop, "/tmp"};
  DirectoryClient client{rest};
  std::vector<DirectoryAnswer> answers;
};

TEST_F(DirectoryClientTest, AsksTheBackendsFunctionsWithTheCredential) {
  client.requestParentList("ana.pena", "pw 1", record());
  client.requestVisitorParentList("visit1", record());
  client.requestTherapist("ñoño/..", "pw2", record());
  client.requestTherapistList(record());

  // Row i belongs to the i-th call above. Both parent list calls reach the same function and
  // differ only in their parameters, and the therapist list sends an empty object.
  const std::pair<const char*, nlohmann::json> expected[] = {
      {"directoryParentList", {{"username", "ana.pena"}, {"password", "pw 1"}}},
      {"directoryParentList", {{"visitorCode", "visit1"}}},
      {"directoryTherapist", {{"username", "ñoño/.."}, {"password", "pw2"}}},
      {"directoryTherapistList", nlohmann::json::object()},
  };
  // Stops the test here if a request is missing, since the loop below indexes four entries.
  ASSERT_EQ(http.requests().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& request = http.requests()[i].request;
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, std::string("https://backend.test/1/functions/") + expected[i].first);
    // Comparing parsed JSON ignores key order and escaping, while still proving that the space,
    // the "ñ" and the "/.." arrive unchanged.
    EXPECT_EQ(nlohmann::json::parse(request.body), expected[i].second) << request.body;
    // No address or key of the directory travels from the phone.
    EXPECT_EQ(request.url.find("webapi"), std::string::npos);
    EXPECT_EQ(request.url.find("apiKey"), std::string::npos);
  }
}

TEST_F(DirectoryClientTest, OnlyAResultTextIsTheDirectorysAnswer) {
  struct Case {
    const char* name;
    int status;
    std::string body;  // empty: the network failed
    bool networkError;
    std::string text;
  };
  // Only a 200 whose result is an object with a string under "text" yields an answer. The other
  // shapes, including the backend's own error replies, become a network error with empty text, so
  // the error wording never reaches the caller.
  const Case cases[] = {
      {"the text", 200, R"({"result":{"text":"<parents></parents>"}})", false,
       "<parents></parents>"},
      {"an account record", 200, R"({"result":{"text":"{\"password\":\"pw\"}"}})", false,
       R"({"password":"pw"})"},
      {"the directory could not be read", 400,
       R"({"code":141,"error":"the directory could not be read"})", true, ""},
      {"no session", 400, R"({"code":209,"error":"Invalid session token"})", true, ""},
      {"a result without text", 200, R"({"result":{}})", true, ""},
      {"a result that is no record", 200, R"({"result":"<parents></parents>"})", true, ""},
      {"a text that is no text", 200, R"({"result":{"text":7}})", true, ""},
      {"no answer", 0, "", true, ""},
  };
  for (const auto& c : cases) {
    // The list is shared by the cases, so without this the count of one below would fail from the
    // second case on.
    answers.clear();
    client.requestParentList("ana.pena", "pw", record());
    if (c.body.empty()) {
      http.failNetwork(http.lastId());
    } else {
      http.respond(http.lastId(), c.status, c.body);
    }
    ASSERT_EQ(answers.size(), 1u) << c.name;
    EXPECT_EQ(answers[0].networkError, c.networkError) << c.name;
    // The good texts contain no failure marker, so here failed() must agree with networkError in
    // each row.
    EXPECT_EQ(answers[0].failed(), c.networkError) << c.name;
    EXPECT_EQ(answers[0].text, c.text) << c.name;
  }
}

TEST_F(DirectoryClientTest, CallbackRunsOnceWithTheAnswer) {
  client.requestTherapist("maria", "pw", record());
  client.requestTherapistList(record());
  const auto byName = http.requests()[0].id;
  const auto list = http.requests()[1].id;
  EXPECT_TRUE(answers.empty());

  // The second request is answered first, so answers[0] is the list's failure and answers[1] the
  // therapist's record. This shows that an answer is matched to its own request and not to the
  // order of asking.
  http.failNetwork(list);
  http.respond(byName, 200,
               R"({"result":{"text":"<therapist><passwd>pw</passwd><tid>7</tid></therapist>"}})");
  // Running what is due gives a stray second callback the chance to show up in the count below.
  loop.runDue();

  ASSERT_EQ(answers.size(), 2u);
  EXPECT_TRUE(answers[0].networkError);
  EXPECT_TRUE(answers[0].failed());
  EXPECT_FALSE(answers[1].networkError);
  EXPECT_EQ(answers[1].status, 200);
  EXPECT_EQ(answers[1].text, "<therapist><passwd>pw</passwd><tid>7</tid></therapist>");
  EXPECT_FALSE(answers[1].failed({kSignInFailureMarker}));
}

}  // namespace
}  // namespace qmv::backend
