/*
 * Drives RestClient against a fake HTTP layer and a loop moved by hand, so answers, failures and
 * time come only when a test brings them. A test makes a call, looks at the request that the fake
 * recorded, feeds an answer by request id and checks what the callback collected. Failures that
 * the client makes itself, without HTTP, arrive from the loop, so those tests run the loop before
 * they look. The second fixture, SessionWaitTest, adds a BackendSession to a client without a
 * master key and checks that requests are held while a sign-in is open and let go once it is
 * answered, fails or takes too long.
 */
#include "backend/rest_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backend/backend_session.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/manual_loop.h"
#include "support/fake_http.h"
#include "support/temp_dir.h"

namespace qmv::backend {
namespace {

using nlohmann::json;
using qmv::testing::FakeHttp;
using ::testing::HasSubstr;
using ::testing::Not;

// SessionWaitTest relies on both sides of this limit: requests are still held at 29,999 ms and are
// let go at 30,000 ms.
constexpr std::int64_t kSessionWaitMs = 30'000;

// The base address ends in a slash and contains the mount path "1", which the paths inside a batch
// have to repeat. The last value, the client key, comes from here alone: init is not given one,
// yet HeadersAndMasterKey expects it in a header.
core::BackendSettings testSettings() {
  return {"https://backend.test/1/", "app-id-value", "rest-key-value", "master-key-value",
          "client-key-value"};
}

// GoogleTest builds a new fixture for each test, so no recorded request, session token or
// collected answer carries over from one test to the next.
class RestClientTest : public ::testing::Test {
 protected:
  // The body runs after the members below are built, so the client can already be called here.
  RestClientTest() {
    client.init({{"appId", "app-id-value"},
                 {"apiKey", "rest-key-value"},
                 {"masterKey", "master-key-value"}});
  }
  // The callback keeps a reference to `into`, so the vector must outlive each request that can
  // still be answered. One entry is added per call, in order of arrival, so the size tells how
  // often the callback ran.
  ParseCallback record(std::vector<ParseResponse>& into) {
    return [&into](const ParseResponse& r) { into.push_back(r); };
  }

  // No timer fires and no deferred answer arrives until a test calls advance or runDue.
  engine::ManualLoop loop;
  FakeHttp http;
  qmv::testing::TempDir tmp;
  // Built from http, loop and tmp, so it has to be declared after them: members are built in the
  // order of declaration and destroyed in reverse.
  RestClient client{testSettings(), http, loop, tmp.path()};
  // Loops over cases that collect here clear it at the start of each round, so that a size of 1
  // means one answer in that round.
  std::vector<ParseResponse> answers;
};

// B is answered first while A is still open. If answers were matched by the order of sending
// instead of by id, the two objects would land in each other's lists.
TEST_F(RestClientTest, AnswersInOppositeOrderReachTheirOwnCallbacks) {
  std::vector<ParseResponse> first, second;
  const auto a = client.getObject("Message", "A", record(first));
  const auto b = client.getObject("Message", "B", record(second));
  http.respond(b, 200, R"({"objectId":"B"})");
  http.respond(a, 200, R"({"objectId":"A"})");

  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ((*first[0].response)["objectId"], "A");
  EXPECT_EQ((*second[0].response)["objectId"], "B");
  // The request type names the kind of endpoint, not the class "Message" that was asked for.
  EXPECT_EQ(first[0].requestType, "classes");
}

// One answer to a creation and what the callback must then hold. `status` is fed to the fake and
// is also the expected httpStatusCode, so the network row has 0. An empty `code` or `error` means
// that the field must be unset, not that it goes unchecked.
struct AnswerCase {
  const char* name;
  int status;
  const char* body;
  bool network;
  bool ok;
  std::optional<long long> code;
  std::optional<std::string> error;
};

TEST_F(RestClientTest, AnswerHandling) {
  // A 200 alone does not make a success: an error object, text that is not JSON and an empty body
  // all fail with that status. The 500 row has its text under "message" instead of "error", and it
  // must still arrive in the answer's `error`.
  const AnswerCase cases[] = {
      {"success", 201, R"({"objectId":"x1"})", false, true, {}, {}},
      {"200 with error", 200, R"({"code":141,"error":"boom"})", false, false, 141, "boom"},
      {"not JSON", 200, "<html>gateway</html>", false, false, {}, {}},
      {"empty body", 200, "", false, false, {}, {}},
      {"network failure", 0, "", true, false, {}, {}},
      {"500 with message only", 500, R"({"code":1,"message":"Internal server error."})", false,
       false, 1, "Internal server error."},
      {"404 with error", 404, R"({"code":101,"error":"Object not found."})", false, false, 101,
       "Object not found."},
      {"502 not JSON", 502, "Bad Gateway", false, false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers.clear();
    const auto id = client.createObject("Thing", {{"a", 1}}, record(answers));
    if (c.network) {
      http.failNetwork(id);
    } else {
      http.respond(id, c.status, c.body);
    }
    // ASSERT leaves the test on a mismatch, because reading answers[0] of an empty vector would be
    // undefined behaviour.
    ASSERT_EQ(answers.size(), 1u);
    const auto& r = answers[0];
    EXPECT_EQ(r.name, "parseResponse");
    EXPECT_EQ(r.ok(), c.ok);
    EXPECT_EQ(r.networkError, c.network);
    EXPECT_EQ(r.httpStatusCode, c.status);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.error, c.error);
  }
}

// With resultsInResponse off, the list is kept apart from the rest of the body. resultList() still
// finds it, so callers that use it need not know the setting.
TEST_F(RestClientTest, ResultsMoveOutOfResponseWhenAsked) {
  client.diagnostics.resultsInResponse = false;
  const auto id = client.getObjects("Message", json::object(), record(answers));
  http.respond(id, 200, R"({"results":[{"objectId":"m1"}]})");
  ASSERT_TRUE(answers[0].ok());
  EXPECT_FALSE(answers[0].response->contains("results"));
  EXPECT_EQ(answers[0].resultList().size(), 1u);
}

// Runs once with the records inside the body and once with them kept apart, since resultList() has
// to give away the stored list from either place. The callback takes an rvalue reference, which
// allows it to move from the answer.
TEST_F(RestClientTest, ACallbackTakesTheRecordsOutOfItsAnswerWithoutACopy) {
  for (const bool inResponse : {true, false}) {
    client.diagnostics.resultsInResponse = inResponse;
    json taken;
    const json* takenFirst = nullptr;
    json left;
    const auto id = client.getObjects("Message", json::object(), [&](ParseResponse&& answer) {
      const json& list = answer.results ? *answer.results : (*answer.response)["results"];
      // Remembers where the first record lives before the move. Moving a JSON array hands over its
      // buffer and leaves the elements where they are, so the same address afterwards shows that
      // nothing was copied.
      takenFirst = &list[0];
      // std::move turns the answer into an rvalue, which lets resultList() give the list away; the
      // plain call on the next line reads what remains.
      taken = std::move(answer).resultList();
      left = answer.resultList();
    });
    http.respond(id, 200, R"({"results":[{"objectId":"m1"},{"objectId":"m2"}]})");
    ASSERT_EQ(taken.size(), 2u) << inResponse;
    EXPECT_EQ(&taken[0], takenFirst) << "the very records the answer held";
    EXPECT_TRUE(left.empty()) << inResponse;
  }
}

// The session token follows the latest login. An answer without a token has to clear the earlier
// one, or the requests of the new login would go out under the session of the previous one.
TEST_F(RestClientTest, LoginSetsOrEmptiesTheSessionToken) {
  auto id = client.loginUser({{"username", "ana"}, {"password", "pw-123"}}, record(answers));
  EXPECT_THAT(http.last().url, HasSubstr("https://backend.test/1/login?"));
  EXPECT_EQ(http.last().method, "GET");
  http.respond(id, 200, R"({"objectId":"u1","sessionToken":"r:tok"})");
  EXPECT_EQ(client.getSessionToken(), "r:tok");
  EXPECT_EQ(answers[0].requestType, "login");

  // getMe refuses to send while there is no session, so this request shows that the token from the
  // login is really in use.
  client.getMe(record(answers));
  EXPECT_EQ(FakeHttp::header(http.last(), "X-Parse-Session-Token"), "r:tok");

  id = client.loginUser({{"username", "ana"}, {"password", "pw-123"}}, record(answers));
  http.respond(id, 200, R"({"objectId":"u1"})");
  EXPECT_EQ(client.getSessionToken(), "");

  // A login with authData creates or finds its user through a POST to the users endpoint, while a
  // username and password go as a GET whose query carries them.
  id = client.loginUser({{"authData", {{"anonymous", {{"id", "1"}}}}}}, record(answers));
  EXPECT_EQ(http.last().method, "POST");
  EXPECT_EQ(http.last().url, "https://backend.test/1/users");
}

// Without a callback of its own a request answers to the dispatch listeners. They hear the final
// answer only: the progress report of 10 out of 100 must leave the list empty.
TEST_F(RestClientTest, AnswersWithoutCallbackGoToTheDispatcherAndProgressIsDropped) {
  std::vector<ParseResponse> dispatched;
  client.addDispatchListener(record(dispatched));
  const auto id = client.sendFile("classes/Thing", {{"a", 1}}, "classes", "POST");
  http.progress(id, 10, 100);
  EXPECT_TRUE(dispatched.empty());
  http.respond(id, 201, R"({"objectId":"t"})");
  ASSERT_EQ(dispatched.size(), 1u);
  EXPECT_EQ(dispatched[0].requestType, "classes");
  EXPECT_TRUE(dispatched[0].ok());
}

// The ids contain a space, as in "m 1", so that the batch test can see it encoded as "m%201". All
// callbacks write to the same vector, so its order is the order in which the updates were
// answered; it must outlive them.
std::vector<BatchRequest> updatesOf(int count, std::vector<ParseResponse>& answers) {
  std::vector<BatchRequest> updates;
  for (int i = 0; i < count; ++i) {
    updates.push_back(
        RestClient::batchedUpdate("Message", "m " + std::to_string(i), {{"read", true}},
                                  [&answers](const ParseResponse& r) { answers.push_back(r); }));
  }
  return updates;
}

// 51 is the smallest number that needs a second request, as it splits into 50 and 1. Only the
// first request is answered, so 50 callbacks run and the 51st update stays open.
TEST_F(RestClientTest, BatchSendsAtMostFiftyAndHandsEachRequestItsOwnAnswer) {
  const auto ids = client.batch(updatesOf(51, answers));
  ASSERT_EQ(ids.size(), 2u);
  ASSERT_EQ(http.requests().size(), 2u);
  const auto& first = http.requests()[0].request;
  EXPECT_EQ(first.method, "POST");
  EXPECT_EQ(first.url, "https://backend.test/1/batch");
  // The keys travel once, on the batch request itself; the entries inside hold just a method, a
  // path and a body.
  EXPECT_EQ(first.headers, client.newRequestParams());
  const json sent = json::parse(first.body)["requests"];
  ASSERT_EQ(sent.size(), 50u);
  EXPECT_EQ(
      sent[1],
      json({{"method", "PUT"}, {"path", "/1/classes/Message/m%201"}, {"body", {{"read", true}}}}))
      << "the path carries the mount path and the id is encoded as in a single update";
  EXPECT_EQ(json::parse(http.requests()[1].request.body)["requests"].size(), 1u);

  // The backend's list follows the order of the requests, so the error at index 1 belongs to the
  // second update alone. The loop adds 48 more items to these two to reach 50, because a list
  // shorter than the batch fails all of its updates.
  json items = json::array();
  items.push_back({{"success", {{"updatedAt", "2024-05-01T00:00:00.000Z"}}}});
  items.push_back({{"error", {{"code", 101}, {"error", "Object not found."}}}});
  for (int i = 2; i < 50; ++i) items.push_back({{"success", json::object()}});
  http.respond(ids[0], 200, items.dump());
  ASSERT_EQ(answers.size(), 50u);
  EXPECT_TRUE(answers[0].ok());
  EXPECT_EQ((*answers[0].response)["updatedAt"], "2024-05-01T00:00:00.000Z");
  EXPECT_EQ(answers[0].requestType, "classes");
  EXPECT_FALSE(answers[1].ok());
  EXPECT_EQ(answers[1].code, 101);
  EXPECT_EQ(answers[1].error, "Object not found.");
  EXPECT_TRUE(answers[49].ok());
  // An entry has no request id of its own: the last of the 50 answers carries the id of the batch
  // request that took it along.
  EXPECT_EQ(answers[49].requestId, ids[0]);

  EXPECT_TRUE(client.batch({}).empty());
  EXPECT_EQ(http.requests().size(), 2u) << "nothing to send, no request";
}

// One HTTP answer stands for several callers, so a failure of the whole has to reach each of them;
// otherwise a caller would wait for an answer that never comes. In the "too few answers" row one
// success comes back for two updates, and both fail, since the list cannot be matched to the
// requests.
TEST_F(RestClientTest, AFailedBatchFailsEachOfItsRequests) {
  const struct {
    const char* name;
    bool network;
    int status;
    const char* body;
    std::optional<long long> code;
  } cases[] = {
      {"no answer", true, 0, "", std::nullopt},
      {"an error body", false, 400, R"({"code":107,"error":"cannot route batch path"})", 107},
      {"too few answers", false, 200, R"([{"success":{}}])", std::nullopt},
      {"not a list", false, 200, R"({"updatedAt":"x"})", std::nullopt},
  };
  for (const auto& c : cases) {
    answers.clear();
    const auto ids = client.batch(updatesOf(2, answers));
    ASSERT_EQ(ids.size(), 1u);
    if (c.network) {
      http.failNetwork(ids[0]);
    } else {
      http.respond(ids[0], c.status, c.body);
    }
    ASSERT_EQ(answers.size(), 2u) << c.name;
    for (const auto& answer : answers) {
      EXPECT_FALSE(answer.ok()) << c.name;
      EXPECT_EQ(answer.networkError, c.network) << c.name;
      EXPECT_EQ(answer.code, c.code) << c.name;
      EXPECT_EQ(answer.requestType, "classes") << c.name;
    }
  }

  // Without their own callbacks the answers reach the dispatcher, as single updates' do.
  std::vector<ParseResponse> dispatched;
  client.addDispatchListener(record(dispatched));
  const auto ids = client.batch({RestClient::batchedUpdate("Message", "a", {{"read", true}}, {})});
  http.respond(ids[0], 200, R"([{"success":{}}])");
  ASSERT_EQ(dispatched.size(), 1u);
  EXPECT_TRUE(dispatched[0].ok());
}

// One callback hears both the progress and the final answer, so callers have to tell them apart
// with isProgress(). The name is looked up below the client's base directory, but only its last
// part, "abc.png", goes into the address.
TEST_F(RestClientTest, UploadReportsProgressThenTheFile) {
  std::filesystem::create_directories(tmp.path() / "sig");
  ASSERT_TRUE(engine::writeFileAtomically(tmp.path() / "sig" / "abc.png", "PNGDATA"));
  const auto id = client.uploadFile({{"filename", "sig/abc.png"}}, record(answers));
  const auto& request = http.last();
  EXPECT_EQ(request.url, "https://backend.test/1/files/abc.png");
  EXPECT_EQ(request.body, "PNGDATA");
  EXPECT_TRUE(request.reportProgress);
  EXPECT_EQ(FakeHttp::header(request, "Content-Type"), "image/png");
  EXPECT_EQ(FakeHttp::header(request, "X-Parse-Master-Key"), "");
  EXPECT_EQ(FakeHttp::header(request, "X-Parse-REST-Client-Key"), "");

  // The 7 is the length of "PNGDATA", of which 3 bytes count as sent.
  http.progress(id, 3, 7);
  http.respond(id, 201, R"({"name":"f_abc.png","url":"http://x/f_abc.png"})");
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_TRUE(answers[0].isProgress());
  EXPECT_EQ(answers[0].bytesTransferred, 3);
  EXPECT_EQ(answers[1].requestType, "files");
  EXPECT_EQ((*answers[1].response)["name"], "f_abc.png");
}

// Compares an upload from memory with one of a file of the same name and content, so that a change
// to one of the two ways cannot go unnoticed in the other.
TEST_F(RestClientTest, BytesUploadAsTheFileOfTheSameNameWould) {
  std::filesystem::create_directories(tmp.path() / "sig");
  ASSERT_TRUE(engine::writeFileAtomically(tmp.path() / "sig" / "abc.png", "PNGDATA"));
  client.uploadFile({{"filename", "sig/abc.png"}}, {});
  // A copy, because last() speaks of the newest request, and that is another one after the next
  // upload.
  const engine::HttpRequest fromFile = http.last();
  const auto id = client.uploadBytes("sig/abc.png", "PNGDATA", record(answers));
  const engine::HttpRequest& fromBytes = http.last();
  EXPECT_EQ(fromBytes.method, fromFile.method);
  EXPECT_EQ(fromBytes.url, fromFile.url);
  EXPECT_EQ(fromBytes.headers, fromFile.headers);
  EXPECT_EQ(fromBytes.body, fromFile.body);
  EXPECT_TRUE(fromBytes.reportProgress);

  http.respond(id, 201, R"({"name":"f_abc.png","url":"http://x/f_abc.png"})");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].requestType, "files");

  // This call is turned down without a request and returns id 0. Its failure comes from the loop,
  // so before runDue the last answer would still be the successful upload above.
  EXPECT_EQ(client.uploadBytes("", "PNGDATA", record(answers)), 0u);
  loop.runDue();
  EXPECT_FALSE(answers.back().ok());
}

TEST_F(RestClientTest, DownloadFetchesTheAddressIntoTheFileWithoutTheBackendsHeaders) {
  // A session is set first, so that the empty header list below shows the token being held back
  // and not merely missing.
  client.setSessionToken("r:tok");
  const auto path = tmp.path() / "images" / "signature1.png";
  const auto id = client.download("https://files.other.test/sig.png", path, record(answers));
  const engine::HttpRequest& request = http.last();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.url, "https://files.other.test/sig.png");
  EXPECT_EQ(request.downloadPath, path.string());
  EXPECT_TRUE(request.headers.empty()) << "keys and session stay with the backend";
  EXPECT_TRUE(request.body.empty());

  // An empty body fails an ordinary request but not a download: the content goes to downloadPath,
  // and the client makes the response itself from that path.
  http.respond(id, 200, "");
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_TRUE(answers[0].ok());
  EXPECT_EQ(*answers[0].response, json({{"path", path.string()}}));
  EXPECT_EQ(answers[0].requestId, id);
}

// A bad status fails a download whatever the body holds, plain text or a JSON error. Status 0 in a
// row selects failNetwork and is at the same time the status expected in the answer.
TEST_F(RestClientTest, AFailedDownloadHasNoResponse) {
  const struct {
    const char* name;
    int status;  // 0: no answer at all
    const char* body;
  } cases[] = {{"missing", 404, "Not Found"},
               {"refused", 0, ""},
               {"JSON error", 500, R"({"code":1,"error":"x"})"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers.clear();
    const auto id =
        client.download("http://files.test/a.png", tmp.path() / "a.png", record(answers));
    if (c.status == 0) {
      http.failNetwork(id);
    } else {
      http.respond(id, c.status, c.body);
    }
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].ok());
    EXPECT_EQ(answers[0].httpStatusCode, c.status);
    EXPECT_EQ(answers[0].networkError, c.status == 0);
  }
  // A record's address could name a file of the phone: only the web is asked.
  answers.clear();
  // Counted before the call, so that the comparison at the end shows that no request went out. The
  // refusal is delivered by the loop, hence runDue before the check.
  const std::size_t sent = http.requests().size();
  client.download("file:///etc/passwd", tmp.path() / "b.png", record(answers));
  loop.runDue();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].ok());
  EXPECT_EQ(http.requests().size(), sent);
}

TEST_F(RestClientTest, RetriesResendTheSameRequestAndOnlyTheLastAnswerIsHeard) {
  // retries counts the tries after the first, so 2 allows up to three requests. The failure below
  // sends the second one at once, without any time passing on the loop.
  const auto id = client.createObject("Thing", {{"a", 1}}, record(answers), {.retries = 2});
  http.failNetwork(id);
  ASSERT_EQ(http.requests().size(), 2u);
  EXPECT_TRUE(answers.empty());
  const auto& first = http.requests()[0].request;
  const auto& second = http.requests()[1].request;
  EXPECT_EQ(second.method, first.method);
  EXPECT_EQ(second.url, first.url);
  EXPECT_EQ(second.headers, first.headers);
  EXPECT_EQ(second.body, first.body);

  // Each attempt has its own HTTP id, so the fake must be answered by lastId(), while the caller
  // goes on knowing the call by the first id.
  http.respond(http.lastId(), 201, R"({"objectId":"t2"})");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].ok());
  EXPECT_EQ(answers[0].requestId, id) << "the caller's id, whichever attempt answered";
  EXPECT_EQ(http.requests().size(), 2u);

  // An error answer is retried like a network failure; when the tries run out the last is heard.
  answers.clear();
  client.getObject("Thing", "x", record(answers), {.retries = 2});
  // Two of these answers lead to another try and stay unheard; the third ends the call. With the
  // two requests from above that makes 5.
  for (int attempt = 0; attempt < 3; ++attempt) {
    http.respond(http.lastId(), 404, R"({"code":101,"error":"Object not found."})");
  }
  EXPECT_EQ(http.requests().size(), 5u);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].code, 101);

  // A cancelled call is not tried again: the cancelled attempt's end is its answer.
  answers.clear();
  const auto cancelled = client.getObject("Thing", "y", record(answers), {.retries = 3});
  client.cancelRequest(cancelled);
  EXPECT_TRUE(http.requests().back().cancelled);
  // The fake reports the end of the cancelled attempt as a failure, which would normally use up
  // one of three retries. The count of 6, five plus this one, shows that nothing was sent again.
  http.failNetwork(cancelled);
  EXPECT_EQ(http.requests().size(), 6u);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].networkError);
}

// Checks the limit to the millisecond: silence at 4,999 and the failure at 5,000. The attempt is
// also cancelled at the HTTP layer, and an answer that still comes in for it must not reach the
// callback a second time.
TEST_F(RestClientTest, AnAttemptPastItsTimeOutEndsAsANetworkFailure) {
  const auto id = client.getObject("Thing", "x", record(answers), {.timeoutMs = 5'000});
  loop.advance(4'999);
  EXPECT_TRUE(answers.empty());
  loop.advance(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].networkError);
  EXPECT_FALSE(answers[0].ok());
  EXPECT_TRUE(http.requests()[0].cancelled);
  http.respond(id, 200, R"({"objectId":"x"})");
  EXPECT_EQ(answers.size(), 1u) << "the late answer of a timed-out attempt is not heard";

  // Each attempt has its own time; one answered in time leaves no timer behind.
  answers.clear();
  const auto retried =
      client.getObject("Thing", "x", record(answers), {.retries = 1, .timeoutMs = 5'000});
  // The first attempt runs out here and the second starts: one request from the part above and two
  // from this call make 3. The callback stays silent, since a retry was left.
  loop.advance(5'000);
  ASSERT_EQ(http.requests().size(), 3u);
  EXPECT_TRUE(answers.empty());
  loop.advance(4'000);
  http.respond(http.lastId(), 200, R"({"objectId":"x"})");
  // The second attempt was answered 4,000 ms into its own 5,000. Going on for another 10,000 would
  // fire a timer left running and bring a second answer.
  loop.advance(10'000);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].ok());
  EXPECT_EQ(answers[0].requestId, retried);
}

// The filter is JSON written as text and then percent-encoded. Its values bring in quotes, braces,
// a dollar sign, spaces and a letter outside ASCII, none of which may break up the address.
TEST_F(RestClientTest, QueryIsPercentEncodedWithoutWhiteSpace) {
  const json where = {{"parentReceiverID", 12},
                      {"read", false},
                      {"MDate", {{"$gte", "2024-05-01"}}},
                      {"name", "Ana \"Peña\" {x}"}};
  // Numbers and text become parameters of their own, while an object under a key other than
  // "where" is left out, as "skipped" shows.
  client.getObjects(
      "Message",
      {{"where", where}, {"limit", 1000}, {"order", "-createdAt"}, {"skipped", {{"a", 1}}}},
      record(answers));
  const std::string url = http.last().url;
  EXPECT_THAT(url, HasSubstr("https://backend.test/1/classes/Message?"));
  EXPECT_THAT(url, HasSubstr("limit=1000"));
  EXPECT_THAT(url, HasSubstr("order=%2DcreatedAt"));
  EXPECT_THAT(url, Not(HasSubstr("skipped")));
  for (const char* raw : {" ", "\"", "{", "}", "$", "\t", "\n"}) {
    const std::string query = url.substr(url.find('?'));
    EXPECT_EQ(query.find(raw), std::string::npos) << "raw " << raw;
  }
  // The 6 is the length of "where=". If no '&' follows, find gives npos; the count is then larger
  // than what is left, and substr stops at the end of the string.
  const auto start = url.find("where=") + 6;
  const auto encoded = url.substr(start, url.find('&', start) - start);
  EXPECT_THAT(encoded, HasSubstr("%24gte"));
  EXPECT_THAT(encoded, HasSubstr("%7B"));
  EXPECT_THAT(encoded, HasSubstr("%22"));

  // Installations have an endpoint of their own, so this class name does not end up below
  // classes/.
  client.getObjects("Installation", {{"where", {{"deviceToken", "t"}}}}, record(answers));
  EXPECT_THAT(http.last().url, HasSubstr("https://backend.test/1/installations?where="));
}

TEST_F(RestClientTest, HeadersAndMasterKey) {
  client.createObject("Thing", json::object(), {});
  auto headers = http.last();
  EXPECT_EQ(FakeHttp::header(headers, "X-Parse-Application-Id"), "app-id-value");
  EXPECT_EQ(FakeHttp::header(headers, "X-Parse-REST-API-Key"), "rest-key-value");
  EXPECT_EQ(FakeHttp::header(headers, "X-Parse-Master-Key"), "master-key-value");
  EXPECT_EQ(FakeHttp::header(headers, "X-Parse-REST-Client-Key"), "client-key-value");
  EXPECT_EQ(FakeHttp::header(headers, "Content-Type"), "application/json");
  EXPECT_EQ(FakeHttp::header(headers, "X-Parse-Session-Token"), "");

  // The key given to deleteFile takes the place of the client's own for this one request.
  client.deleteFile("f.png", "other-master", {});
  EXPECT_EQ(FakeHttp::header(http.last(), "X-Parse-Master-Key"), "other-master");
  EXPECT_EQ(http.last().method, "DELETE");

  // The settings still hold a master key, yet after this init no request may carry one.
  RestClient keyless{testSettings(), http, loop, tmp.path()};
  keyless.init({{"appId", "a"}, {"apiKey", "b"}, {"masterKey", ""}});
  keyless.createObject("Thing", json::object(), {});
  // Goes through the header names, because the header must be missing altogether, whatever its
  // value would be.
  for (const auto& [name, value] : http.last().headers) EXPECT_NE(name, "X-Parse-Master-Key");
}

// A backend that gives the app its master key takes pushes at its push endpoint; one that does
// not takes the same body at its push function, which knows the sender by the session.
TEST_F(RestClientTest, PushesGoToThePushEndpointWithTheMasterKeyAndToThePushFunctionWithout) {
  // Both clients send this same object, so the comparisons of the bodies show that only the
  // address and the headers depend on the key.
  const json push = {{"where", {{"channels", "therapist12"}}},
                     {"data", {{"alert", "ana.pena sent you a message"}}}};
  client.sendPush(push, record(answers));
  EXPECT_EQ(http.last().url, "https://backend.test/1/push");
  EXPECT_EQ(FakeHttp::header(http.last(), "X-Parse-Master-Key"), "master-key-value");
  EXPECT_EQ(json::parse(http.last().body), push);

  RestClient keyless{testSettings(), http, loop, tmp.path()};
  keyless.init({{"appId", "app-id-value"}, {"apiKey", "rest-key-value"}, {"masterKey", ""}});
  keyless.setSessionToken("r:ana-session");
  const auto id = keyless.sendPush(push, record(answers));
  EXPECT_EQ(http.last().method, "POST");
  EXPECT_EQ(http.last().url, "https://backend.test/1/functions/sendPush");
  EXPECT_EQ(json::parse(http.last().body), push);
  EXPECT_EQ(FakeHttp::header(http.last(), "X-Parse-Session-Token"), "r:ana-session");
  for (const auto& [name, value] : http.last().headers) EXPECT_NE(name, "X-Parse-Master-Key");
  http.respond(id, 400,
               R"({"code":119,"error":"push refused: parent501 may not push to therapist18"})");
  // The first push is never answered, so the one entry is the refusal of the second. Its type is
  // "functions", after the endpoint that was really used.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].ok());
  EXPECT_EQ(answers[0].requestType, "functions");
}

TEST_F(RestClientTest, TheBackendSignInKeepsItsSessionOutOfTheLogAndAFailedOneLeavesNone) {
  std::vector<std::string> lines;
  // The sink holds `lines` by reference and an ASSERT leaves the test at once, so the previous
  // sink is put back before the first ASSERT.
  auto previous = engine::log::setSink(
      [&](engine::log::Level, const std::string& line) { lines.push_back(line); });
  client.diagnostics.showJSON = true;
  const json credential = {{"username", "ana.pena"}, {"password", "demo1234"}};
  BackendSession session{client, loop, kSessionWaitMs};
  session.open(credential);
  EXPECT_EQ(http.last().url, "https://backend.test/1/functions/signIn");
  EXPECT_EQ(json::parse(http.last().body), credential);
  http.respond(http.lastId(), 200, R"({"result":{"sessionToken":"r:issued-session"}})");
  EXPECT_EQ(client.getSessionToken(), "r:issued-session");
  client.diagnostics.showJSON = false;

  // Uses the same fake and loop as the first client, so last() and lastId() now speak of this
  // client's sign-in.
  RestClient refused{testSettings(), http, loop, tmp.path()};
  BackendSession refusedSession{refused, loop, kSessionWaitMs};
  refusedSession.open({{"visitorCode", "visit0"}});
  EXPECT_EQ(json::parse(http.last().body), json({{"visitorCode", "visit0"}}));
  const std::size_t sent = http.requests().size();
  http.respond(http.lastId(), 404, R"({"code":101,"error":"Invalid username/password."})");
  // Even after the longest pause between attempts nothing may be sent: a 404 with an error code is
  // an answer, and only an unanswered sign-in is repeated.
  loop.advance(UnansweredRetry::kMaxPauseMs);
  EXPECT_EQ(http.requests().size(), sent) << "a refused sign-in is asked again";
  EXPECT_EQ(refused.getSessionToken(), "");
  engine::log::setSink(previous);

  // Without this check the loop below would also pass if nothing had been logged.
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) EXPECT_THAT(line, Not(HasSubstr("r:issued-session")));
}

// A sign-in made while the backend was down would leave the phone without pushes for the run.
TEST_F(RestClientTest, AnUnansweredBackendSignInIsAskedAgainUntilTheBackendAnswers) {
  BackendSession session{client, loop, kSessionWaitMs};
  session.open({{"username", "ana.pena"}, {"password", "demo1234"}});
  http.failNetwork(http.lastId());
  const std::size_t sent = http.requests().size();
  // Stops one millisecond short of the first pause; the next advance completes it and must bring
  // exactly one new attempt.
  loop.advance(UnansweredRetry::kFirstPauseMs - 1);
  EXPECT_EQ(http.requests().size(), sent);
  loop.advance(1);
  ASSERT_EQ(http.requests().size(), sent + 1);
  // A 502 whose body is not JSON counts as no answer, like a network failure. The next attempt is
  // expected by the time twice the first pause has gone by; its exact moment is not checked.
  http.respond(http.lastId(), 502, "Bad Gateway");
  loop.advance(2 * UnansweredRetry::kFirstPauseMs);
  ASSERT_EQ(http.requests().size(), sent + 2);
  // The caller gave the credentials once, in open, so the session has to keep them for the
  // repeated attempts.
  EXPECT_EQ(json::parse(http.last().body)["username"], "ana.pena");
  http.respond(http.lastId(), 200, R"({"result":{"sessionToken":"r:late-session"}})");
  EXPECT_EQ(client.getSessionToken(), "r:late-session");
}

// The phone of a backend that gives it no master key: every request but the sign-in needs the
// session that the sign-in opens.
class SessionWaitTest : public RestClientTest {
 protected:
  // Runs after the base constructor and its init, so this second init decides which keys the
  // client has.
  SessionWaitTest() {
    client.init({{"appId", "app-id-value"}, {"apiKey", "rest-key-value"}, {"masterKey", ""}});
  }

  // The requests that a signed-in phone makes at once: a query, a creation, an upload, the
  // therapist list.
  std::vector<engine::RequestId> makeTheListsRequests() {
    // The calls in a braced list run from left to right, so ids[i] belongs to the i-th call. The
    // tests depend on that order when they compare addresses and answers.
    return {client.getObjects("PatientFile", {{"where", {{"ID", 1001}}}}, record(answers)),
            client.createObject("InstallLog", {{"parentID", 501}}, record(answers)),
            client.uploadBytes("sig.png", "png", record(answers)),
            client.run("directoryTherapistList", json::object(), record(answers))};
  }
  // Counts sign-in attempts as well, so the tests compare with an earlier count or add the
  // sign-ins in.
  std::size_t sent() const { return http.requests().size(); }
  static std::string session(const FakeHttp::Sent& request) {
    return FakeHttp::header(request.request, "X-Parse-Session-Token");
  }
  // Starts the wait: requests made after this are held until the sign-in ends, while the sign-in
  // itself goes out at once. The ASSERT leaves only this helper, not the test that called it.
  void openSession() {
    session_.open({{"username", "ana.pena"}, {"password", "demo1234"}});
    signIn_ = http.lastId();
    ASSERT_EQ(http.last().url, "https://backend.test/1/functions/signIn");
  }
  // Answers every request sent since `from` and checks that each call heard one answer, under the
  // id its call returned.
  void answerAllFrom(std::size_t from, const std::vector<engine::RequestId>& ids) {
    for (std::size_t i = from; i < sent(); ++i) http.respond(http.requests()[i].id, 200, "{}");
    loop.runDue();
    ASSERT_EQ(answers.size(), ids.size());
    // Compares by position, which holds only if the held requests went out in the order of the
    // calls, since they are answered in the order they were sent.
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(answers[i].requestId, ids[i]);
  }

  // A member of the derived class, so it is destroyed before the client and the loop of the base
  // that it was built with.
  BackendSession session_{client, loop, kSessionWaitMs};
  // The sign-in that openSession sent, so that a test can answer it later. A repeated attempt gets
  // a new id, which is why the tests reach that one through lastId().
  engine::RequestId signIn_ = 0;
};

// The session object already exists here, but holding starts with open and not with its
// construction. A client that never signs in would otherwise not send anything.
TEST_F(SessionWaitTest, NothingWaitsBeforeASignIn) {
  client.getObjects("TherapistFile", {{"where", {{"ID", 0}}}}, record(answers));
  ASSERT_EQ(sent(), 1u);
  EXPECT_EQ(session(http.requests()[0]), "");
}

TEST_F(SessionWaitTest, RequestsWaitForTheSessionAndGoWithIt) {
  openSession();
  const auto ids = makeTheListsRequests();
  // The look-ups that decide who signs in go on meanwhile.
  client.run("directoryParentList", {{"username", "ana.pena"}, {"password", "demo1234"}},
             [](const ParseResponse&) {});
  client.run("directoryTherapist", {{"username", "lucia"}, {"password", "demo1234"}},
             [](const ParseResponse&) {});
  // The sign-in and the two look-ups make 3; the four calls before them are held. The look-ups
  // cannot wait for the session, because the sign-in depends on what they find.
  ASSERT_EQ(sent(), 3u) << "a request went out before the session";
  loop.advance(kSessionWaitMs - 1);
  EXPECT_EQ(sent(), 3u);

  http.respond(signIn_, 200, R"({"result":{"sessionToken":"r:ana-session"}})");
  // The answer to the sign-in sends all held requests at once, without a turn of the loop, which
  // makes 3 + 4 requests.
  ASSERT_EQ(sent(), 3u + ids.size());
  const std::string paths[] = {"classes/PatientFile?", "classes/InstallLog", "files/sig.png",
                               "functions/directoryTherapistList"};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto& request = http.requests()[3 + i];
    EXPECT_THAT(request.request.url, HasSubstr(paths[i]));
    EXPECT_EQ(session(request), "r:ana-session") << paths[i];
  }
  // Index 2 of the four is the upload: its bytes have to be kept with the held request until it
  // goes out.
  EXPECT_EQ(http.requests()[3 + 2].request.body, "png");
  answerAllFrom(3, ids);
  client.getObjects("Message", json::object(), record(answers));
  EXPECT_EQ(session(http.requests().back()), "r:ana-session");
}

TEST_F(SessionWaitTest, ARefusedOrLateSessionReleasesWhatWaitedWithOneAnswerEach) {
  struct Case {
    const char* name;
    std::function<void()> noSession;
  };
  // Both rows run on the same fixture, so the second also shows that open can start a new wait
  // after a refusal. Its sign-in is left open and gets its answer only at the end of the test.
  const Case cases[] = {
      {"refused",
       [this] {
         http.respond(signIn_, 404, R"({"code":101,"error":"Invalid username/password."})");
       }},
      {"no answer within the time-out",
       [this] { loop.advance(kSessionWaitMs); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers.clear();
    openSession();
    const std::size_t before = sent();
    const auto ids = makeTheListsRequests();
    ASSERT_EQ(sent(), before);
    c.noSession();
    std::vector<const FakeHttp::Sent*> released;
    // Sign-in attempts sent meanwhile are left out, so that only the requests that had been held
    // are counted.
    for (std::size_t i = before; i < sent(); ++i) {
      if (http.requests()[i].request.url.find("signIn") == std::string::npos)
        released.push_back(&http.requests()[i]);
    }
    ASSERT_EQ(released.size(), ids.size());
    for (const auto* request : released) EXPECT_EQ(session(*request), "");
    for (const auto* request : released) {
      // The backend turns each of them down for want of a session. Each caller must hear that
      // once, under the id it was given while the request was still held.
      http.respond(request->id, 400, R"({"code":209,"error":"Invalid session token"})");
    }
    loop.runDue();
    ASSERT_EQ(answers.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      EXPECT_EQ(answers[i].requestId, ids[i]);
      EXPECT_FALSE(answers[i].ok());
    }
    // Nothing waits any more.
    client.getObjects("Message", json::object(), record(answers));
    EXPECT_EQ(http.last().url.find("https://backend.test/1/classes/Message"), 0u);
  }
  // A session that the sign-in brings after all goes with every request from then on.
  http.respond(signIn_, 200, R"({"result":{"sessionToken":"r:late-session"}})");
  client.getObjects("Message", json::object(), record(answers));
  EXPECT_EQ(session(http.requests().back()), "r:late-session");
}

// A phone that signs in while the backend is down is told so at once, not at the end of the
// wait; once the backend is back, a request made between two attempts goes with the session.
TEST_F(SessionWaitTest, AnUnansweredSignInReleasesWhatWaitedAndTheNextAttemptBringsTheSession) {
  openSession();
  const auto ids = makeTheListsRequests();
  http.failNetwork(signIn_);
  loop.runDue();
  // One sign-in and the four held requests make 5. They go out without a session, so that their
  // callers get the failure now and need not sit through the whole wait.
  ASSERT_EQ(sent(), 1u + ids.size()) << "what waited is still held";
  for (std::size_t i = 1; i < sent(); ++i) EXPECT_EQ(session(http.requests()[i]), "");

  // From here on requests are held again, as another attempt is due. The count goes from 5 to 6
  // with the repeated sign-in and to 7 when its answer lets the message query go.
  const std::size_t before = sent();
  client.getObjects("Message", json::object(), record(answers));
  EXPECT_EQ(sent(), before) << "a request between two attempts went without a session";
  loop.advance(UnansweredRetry::kFirstPauseMs);
  ASSERT_EQ(sent(), before + 1);
  EXPECT_THAT(http.last().url, HasSubstr("functions/signIn"));
  http.respond(http.lastId(), 200, R"({"result":{"sessionToken":"r:back-session"}})");
  ASSERT_EQ(sent(), before + 2);
  EXPECT_THAT(http.last().url, HasSubstr("classes/Message"));
  EXPECT_EQ(session(http.requests().back()), "r:back-session");
}

// A held request has no HTTP attempt whose end could serve as its answer, so the client reports
// the end itself, from the loop and not inside cancelRequest. It must also leave the queue: the
// session that comes later may neither send it nor answer it again.
TEST_F(SessionWaitTest, AWaitingRequestCancelledEndsOnceAndIsNeverSent) {
  openSession();
  const auto id = client.getObject("Message", "m1", record(answers));
  client.cancelRequest(id);
  EXPECT_TRUE(answers.empty()) << "answered inside the call";
  loop.runDue();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].requestId, id);
  EXPECT_FALSE(answers[0].ok());
  http.respond(signIn_, 200, R"({"result":{"sessionToken":"r:ana-session"}})");
  EXPECT_EQ(sent(), 1u);
  EXPECT_EQ(answers.size(), 1u);
}

// A call that cannot be sent returns id 0 and still owes its caller one answer. That answer waits
// for the loop, so a callback never runs before the call that was given it has returned.
TEST_F(RestClientTest, PreconditionsFailBeforeSending) {
  const struct {
    std::function<engine::RequestId()> call;
    const char* message;
  } cases[] = {
      {[&] {
         return client.updateUser("u1", {{"a", 1}}, record(answers));
       },
       "User must be logged in first, sessionToken cannot be nil."},
      {[&] { return client.getMe(record(answers)); },
       "User must be logged in first, sessionToken cannot be nil."},
      {[&] { return client.deleteUser("u1", record(answers)); },
       "User must be logged in first, sessionToken cannot be nil."},
      {[&] {
         return client.uploadFile({{"baseDir", "/tmp"}}, record(answers));
       },
       "A filename is required in the meta table"},
      {[&] { return client.deleteFile("f.png", "", record(answers)); },
       "Parse Master Key is required to delete a file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    answers.clear();
    EXPECT_EQ(c.call(), 0u);
    EXPECT_TRUE(answers.empty()) << "callback ran inside the call";
    loop.runDue();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].ok());
    EXPECT_EQ(answers[0].error, c.message);
  }
  EXPECT_TRUE(http.requests().empty());
}

TEST_F(RestClientTest, BodiesOfTheOperations) {
  // Null parameters still go out as a JSON object, not as null.
  client.run("hello", nullptr, {});
  EXPECT_EQ(http.last().url, "https://backend.test/1/functions/hello");
  EXPECT_EQ(json::parse(http.last().body), json({{"", ""}}));

  client.linkFile("Covid19Sig", "s1", "imgFile", "f.png", "http://f/f.png", {});
  EXPECT_EQ(http.last().method, "PUT");
  EXPECT_EQ(http.last().url, "https://backend.test/1/classes/Covid19Sig/s1");
  // Both sides are parsed JSON, so the order of the keys in the body does not matter.
  EXPECT_EQ(
      json::parse(http.last().body),
      json({{"imgFile", {{"name", "f.png"}, {"url", "http://f/f.png"}, {"__type", "File"}}}}));

  // The caller names only the class and the id. The client adds the "__type" of a pointer and
  // wraps the list in an AddRelation operation; "users" goes to its own endpoint and not below
  // classes/.
  client.createRelation("users", "u1", "likes",
                        json::array({{{"className", "Post"}, {"objectId", "p1"}}}), {});
  EXPECT_EQ(http.last().url, "https://backend.test/1/users/u1");
  EXPECT_EQ(json::parse(http.last().body)["likes"]["__op"], "AddRelation");
  EXPECT_EQ(json::parse(http.last().body)["likes"]["objects"][0]["__type"], "Pointer");

  client.appOpened({});
  EXPECT_EQ(json::parse(http.last().body), json({{"at", ""}}));
  // Takes whole seconds since the Unix epoch and writes them in UTC: 1714521600 is midnight of
  // that day, and the remaining 50,589 seconds are 14 hours, 3 minutes and 9 seconds.
  EXPECT_EQ(client.timestampToISODate(1714572189), "2024-05-01T14:03:09Z");
}

TEST_F(RestClientTest, MimeTypes) {
  // Upper and lower case are treated alike. "notes.txt.png" counts as text, so the last extension
  // does not decide by itself, and an unknown extension gives no type at all.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"Photo.JPEG", "image/jpeg"},    {"photo.jpg", "image/jpeg"},
      {"notes.txt.png", "text/plain"}, {"clip.MOV", "video/quicktime"},
      {"a.m4v", "video/x-m4v"},        {"a.mp4", "video/mp4"},
      {"saveBtn.png", "image/png"},    {"archive.zip", std::nullopt}};
  for (const auto& [name, type] : cases) EXPECT_EQ(RestClient::getMimeType(name), type) << name;
}

TEST_F(RestClientTest, DiagnosticsNeverLogKeys) {
  std::vector<std::string> lines;
  auto previous = engine::log::setSink(
      [&](engine::log::Level, const std::string& line) { lines.push_back(line); });
  client.diagnostics.showStatus = client.diagnostics.showJSON = client.diagnostics.showAlert = true;
  auto id = client.loginUser({{"username", "ana"}, {"password", "pw-very-secret"}}, {});
  // The answer repeats the password and the master key, so they have to be masked in what the
  // backend sends as well as in what the client sends.
  http.respond(id, 200,
               R"({"sessionToken":"r:session-secret","echo":"pw-very-secret master-key-value"})");
  // The test writes this line itself, and the address of a login carries the password in its
  // query. Masking therefore has to happen in the log, not just in the client's own messages.
  engine::log::info("url " + http.last().url);
  engine::log::setSink(previous);

  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) {
    for (const char* secret : {"pw-very-secret", "master-key-value", "r:session-secret"}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
  // Filled in by hand, because the text depends only on the fields of the answer: a failure gives
  // status, code and error on three lines, a success the status and a fixed sentence.
  ParseResponse failed;
  failed.httpStatusCode = 404;
  failed.code = 101;
  failed.error = "Object not found.";
  EXPECT_EQ(diagnosticAlertText(failed),
            "Net Status: 404 \nParse Code: 101 \nError: Object not found.");
  ParseResponse fine;
  fine.httpStatusCode = 200;
  EXPECT_EQ(diagnosticAlertText(fine), "Net Status: 200 \nParse action was successful!");
}

}  // namespace
}  // namespace qmv::backend
