/*
 * Covers the directory client from the raw answer text up to the HTTP request. Text helpers cut an
 * answer into pieces and read a tag from one; an answer object decides whether its text means
 * failure; the client builds the URLs and hands the answers to the caller's callback. The HTTP
 * side is a fake that records requests and answers on demand, and a loop run by hand delivers what
 * the client answers without the network.
 */
#include "backend/directory_client.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "backend/directory_text.h"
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

// At most one empty piece is dropped at each end: ",,a" cuts into "", "" and "a" and loses the
// first, while "," cuts into two empty pieces and loses both. An empty delimiter leaves the text
// whole.
TEST(Split, KeepsEmptyPiecesButNotALeadingOrTrailingOne) {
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

// An absent value means the tag was not found, which differs from an element that is there but
// empty.
struct TagCase {
  const char* piece;
  const char* tag;
  std::optional<std::string> value;
  std::optional<long long> number;
};

// The results follow from cutting the piece at the tag plus ">" and taking the second part without
// its "</". For "tid", the piece with parentid cuts into "<paren", "5</paren" and so on, which
// gives "5paren", and the leading digits give the number 5.
TEST(TagValue, ReadsTheFirstElementEndingInTheTag) {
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

// A marker counts wherever it stands, even inside a user's name such as Failedson. A status such
// as 502 fails without a marker.
TEST(DirectoryAnswer, FailureRule) {
  const std::string parents =
      "<parents><parent><username>ann</username><pid>17</pid><parentid>5</parentid>"
      "<password>pw</password></parent></parents>";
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

  // Markers passed to failed() count for that call alone; without them the same kinds of text pass
  // in the table above.
  const DirectoryAnswer signIn{false, 200, "x eeeeeee x"};
  EXPECT_TRUE(signIn.failed({kSignInFailureMarker}));
  const DirectoryAnswer noTherapists{false, 200, "<therapists></therapists>"};
  EXPECT_TRUE(noTherapists.failed({kEmptyTherapistList}));
  EXPECT_FALSE(DirectoryAnswer({false, 200, parents}).failed({kSignInFailureMarker}));
}

// The text need not be complete: an unclosed "<therapist>" after blanks counts, while blanks alone
// do not.
TEST(DirectoryAnswer, OnlyXmlOrJsonIsTheDirectorySpeaking) {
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
  DirectoryCallback record() {
    return [this](const DirectoryAnswer& answer) { answers.push_back(answer); };
  }

  engine::ManualLoop loop;
  FakeHttp http;
  // Declared after the fakes it is built from, so that they outlive it.
  DirectoryClient client{{"https://dir.test/", "Key123abc"}, http, loop};
  std::vector<DirectoryAnswer> answers;
};

TEST_F(DirectoryClientTest, SendsTheThreeRequests) {
  client.requestParentList(record());
  client.requestTherapistByUsername("maria", record());
  client.requestTherapistList(record());

  ASSERT_EQ(http.requests().size(), 3u);
  const std::string expected[] = {
      "https://dir.test/webapi/parents/patientdetails?apiKey=Key123abc",
      "https://dir.test/webapi/therapists/username/maria?apiKey=Key123abc",
      "https://dir.test/webapi/therapists?apiKey=Key123abc",
  };
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& request = http.requests()[i].request;
    EXPECT_EQ(request.url, expected[i]);
    EXPECT_EQ(request.method, "GET");
    EXPECT_TRUE(request.headers.empty());
    EXPECT_TRUE(request.body.empty());
  }
}

// A slash, question mark or hash left as it is would end the segment and change the path or the
// query. Letters beyond ASCII are encoded byte by byte: ñ is C3 B1 in UTF-8 and becomes %C3%B1.
TEST_F(DirectoryClientTest, UserNameIsOneEncodedPathSegment) {
  const std::pair<const char*, const char*> cases[] = {
      {"ñoño", "%C3%B1o%C3%B1o"},
      {"ann smith", "ann%20smith"},
      {"../parents/patientdetails", "%2E%2E%2Fparents%2Fpatientdetails"},
      {"x?apiKey=other#frag", "x%3FapiKey%3Dother%23frag"},
      {"a.b", "a%2Eb"},
  };
  for (const auto& [name, segment] : cases) {
    client.requestTherapistByUsername(name, record());
    EXPECT_EQ(http.last().url, std::string("https://dir.test/webapi/therapists/username/") +
                                   segment + "?apiKey=Key123abc")
        << name;
  }
}

// Encoding would not help here: URL handling commonly takes %2E and %2E%2E for path steps too, and
// an empty name leaves no segment. The client makes up a failed answer instead and delivers it
// through the loop, so the callback does not run inside the call.
TEST_F(DirectoryClientTest, NameThatWouldBeAPathStepIsNotSent) {
  for (const char* name : {"", ".", ".."}) {
    answers.clear();
    client.requestTherapistByUsername(name, record());
    EXPECT_TRUE(answers.empty()) << "answered inside the call for \"" << name << '"';
    loop.runDue();
    ASSERT_EQ(answers.size(), 1u) << name;
    EXPECT_TRUE(answers[0].failed()) << name;
    EXPECT_FALSE(answers[0].networkError) << name;
  }
  EXPECT_TRUE(http.requests().empty());
}

TEST_F(DirectoryClientTest, CallbackRunsOnceWithTheAnswer) {
  client.requestTherapistByUsername("maria", record());
  client.requestTherapistList(record());
  // The second request is answered first below: answers are recorded in order of arrival, and
  // progress alone calls nothing back.
  const auto byName = http.requests()[0].id;
  const auto list = http.requests()[1].id;
  EXPECT_TRUE(answers.empty());

  http.progress(list, 10, 20);
  EXPECT_TRUE(answers.empty());
  http.failNetwork(list);
  http.respond(byName, 200, "<therapist><passwd>pw</passwd><tid>7</tid></therapist>");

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
