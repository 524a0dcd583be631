// The fake backend stands in for Parse Server in every screen's tests: where it judged a query
// more kindly than Parse does, an app's wrong query would pass unnoticed.
#include "support/fake_backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "backend/rest_client.h"
#include "engine/files.h"
#include "engine/manual_loop.h"
#include "support/parse_query.h"
#include "support/temp_dir.h"

namespace qmv::testing {
namespace {

using nlohmann::json;

// Checks how stored records are matched and answered, first on plain JSON and then through the
// app's own REST client. The first two tests call meetsWhere and answerQuery directly. The fixture
// tests join client and fake backend over one shared FakeHttp and one ManualLoop: a request stays
// open until the backend serves or answers it, so a test sends, serves, and only then reads the
// response its callback filled in. Created and updated times come from the loop's clock.
TEST(ParseQuery, WhereIsJudgedOnTypedValuesAsParseServerJudgesIt) {
  // There is no "type" field here, which the $ne case on a missing field relies on.
  const json record = {
      {"objectId", "m1"},
      {"parentReceiverID", 501},
      {"read", false},
      {"MDate", "2023-11-01"},
      {"channels", {"parent501", "parent501ios"}},
      {"NSStartTime", {{"__type", "Date"}, {"iso", "2024-11-20T16:00:00.000Z"}}},
  };
  // nlohmann::json reads a braced list as an object when each element is a pair starting with a
  // string, and otherwise as an array. One pair of braces more or less therefore turns a where
  // into another query, or a one-element $or list into an object.
  const struct {
    json where;
    bool meets;
  } cases[] = {
      {{{"MDate", {{"$gte", "2023-10-31"}}}}, true},
      {{{"MDate", {{"$gte", "2023-11-01"}}}}, true},
      {{{"MDate", {{"$gte", "2023-11-02"}}}}, false},
      {{{"MDate", {{"$gt", "2023-11-01"}}}}, false},
      {{{"MDate", {{"$lte", "2023-11-01"}, {"$gte", "2023-11-01"}}}}, true},
      {{{"MDate", {{"$lt", "2023-11-1"}}}}, true},  // text, not a date: "-0" before "-1"
      {{{"MDate", {{"$gte", 20231031}}}}, false},   // a number never compares with a text
      {{{"parentReceiverID", "501"}}, false},       // typed: the text is not the id
      {{{"parentReceiverID", 501}, {"read", false}}, true},
      {{{"parentReceiverID", 501}, {"read", true}}, false},
      {{{"objectId", {{"$in", {"m0", "m1"}}}}}, true},
      {{{"objectId", {{"$in", {"m10", "m"}}}}}, false},  // whole ids, not parts of them
      {{{"type", {{"$ne", 30}}}}, true},                 // a missing field differs from any value
      {{{"read", {{"$ne", false}}}}, false},
      {{{"channels", "parent501"}}, true},  // an array holds the value
      {{{"channels", {{"$all", {"parent501ios", "parent501"}}}}}, true},
      {{{"channels", {{"$all", {"parent501", "therapist12"}}}}}, false},
      {{{"NSStartTime", {{"$gte", {{"__type", "Date"}, {"iso", "2024-11-20T00:00:00.000Z"}}}}}},
       true},
      // Either where of an $or, beside the other conditions, which still hold for all.
      {{{"$or", {{{"parentReceiverID", 12}}, {{"parentReceiverID", 501}}}}}, true},
      {{{"$or", {{{"parentReceiverID", 12}}, {{"read", true}}}}}, false},
      {{{"$or", {{{"parentReceiverID", 501}}}}, {"MDate", {{"$gte", "2023-11-02"}}}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(meetsWhere(record, c.where), c.meets) << c.where.dump();
  }
  // An operator the matcher does not know, or an $or without branches, throws instead of counting
  // as met or unmet, so such a query cannot slip through as an ordinary result.
  EXPECT_THROW(meetsWhere(record, {{"MDate", {{"$regex", "^2023"}}}}), std::invalid_argument);
  EXPECT_THROW(meetsWhere(record, {{"$or", json::array()}}), std::invalid_argument);
}

TEST(ParseQuery, PagesLikeParseServerWithAHundredRecordsWhenNoLimitIsGiven) {
  std::vector<json> records;
  // Ids fall from o500 to o351 while n rises from 0 to 149, and only n 0 and 1 have the earlier
  // createdAt, so each sort key gives a different order.
  for (int n = 0; n < 150; ++n) {
    records.push_back(
        {{"objectId", "o" + std::to_string(500 - n)},
         {"n", n},
         {"createdAt", n < 2 ? "2023-11-14T15:00:00.000Z" : "2023-11-14T16:00:00.000Z"}});
  }
  EXPECT_EQ(answerQuery(records, json::object())["results"].size(), 100u);

  // Descending n starts at 149; skipping 10 leaves 139, 138 and 137 as the page.
  const json page = answerQuery(records, {{"order", "-n"}, {"skip", 10}, {"limit", 3}});
  ASSERT_EQ(page["results"].size(), 3u);
  EXPECT_EQ(page["results"][0]["n"], 139);
  EXPECT_EQ(page["results"][2]["n"], 137);
  EXPECT_FALSE(page.contains("count"));

  // Equal times fall back to the next key.
  const json first = answerQuery(records, {{"order", "createdAt,objectId"}, {"limit", 2}});
  // The two earliest records tie on createdAt; as text "o499" sorts before "o500", so n 1 comes
  // before n 0.
  EXPECT_EQ(first["results"][0]["n"], 1);
  EXPECT_EQ(first["results"][1]["n"], 0);

  // The count covers the 40 matches, n 0 to 39, even though a limit of 0 returns none of them.
  const json counted =
      answerQuery(records, {{"where", {{"n", {{"$lt", 40}}}}}, {"count", 1}, {"limit", 0}});
  EXPECT_EQ(counted["count"], 40);
  EXPECT_TRUE(counted["results"].empty());
  EXPECT_THROW(answerQuery(records, {{"keys", "n"}}), std::invalid_argument);
}

// Members are built in the order declared, and rest and backend take http, loop and the temp path,
// so those three must stay above them.
class FakeBackendTest : public ::testing::Test {
 protected:
  FakeBackendTest() { rest.init({{"appId", "app-id"}, {"apiKey", "rest-key"}}); }

  // Sends through the app's client and keeps what its callback receives.
  backend::ParseCallback into(backend::ParseResponse& answer) {
    // The response is captured by reference, so it must outlive the serve() that triggers the
    // callback.
    return [&answer](const backend::ParseResponse& r) { answer = r; };
  }

  // In milliseconds since 1970 this is 2023-11-14T22:13:20Z, the createdAt expected below.
  engine::ManualLoop loop{1'700'000'000'000};
  FakeHttp http;
  TempDir tmp;
  backend::RestClient rest{
      {"https://backend.test/1/", "app-id", "rest-key", "", ""}, http, loop, tmp.path()};
  FakeBackend backend{http, &loop};
};

TEST_F(FakeBackendTest, RecordsWrittenThroughTheClientAreFoundByWhatItsQueriesSay) {
  // Spaces, quotes, braces, "$" and a non-ASCII letter all travel percent-encoded.
  const std::string text = "Hola {Ana} \"$5\" at 4 – ok";
  backend::ParseResponse created, found, updated, fetched, missing;
  rest.createObject("Message", {{"text", text}, {"read", false}}, into(created));
  backend.serve();
  ASSERT_TRUE(created.ok());
  const std::string id = (*created.response)["objectId"];
  EXPECT_EQ(created.httpStatusCode, 201);
  EXPECT_EQ((*created.response)["createdAt"], "2023-11-14T22:13:20.000Z");

  rest.getObjects("Message", {{"where", {{"text", text}, {"read", false}}}}, into(found));
  // Looking at the query while it is still open shows the where as it arrived, with false still a
  // boolean and the text intact after decoding.
  const auto query = backend.open(Match::query("Message"));
  ASSERT_EQ(query.size(), 1u);
  EXPECT_EQ(query[0].where(), (json{{"text", text}, {"read", false}}));
  backend.serve();
  ASSERT_EQ(found.resultList().size(), 1u);
  EXPECT_EQ(found.resultList()[0]["objectId"], id);

  // One second on, the update gets an updatedAt of 22:13:21, distinct from the creation time.
  loop.advance(1000);
  rest.updateObject("Message", id, {{"read", true}}, into(updated));
  // Sent before the update is served, yet it must see read as true: one serve() answers requests
  // in the order they were sent.
  rest.getObject("Message", id, into(fetched));
  rest.getObject("Message", "gone", into(missing));
  backend.serve();
  ASSERT_TRUE(fetched.ok());
  EXPECT_EQ((*fetched.response)["read"], true);
  EXPECT_EQ((*fetched.response)["text"], text);
  EXPECT_EQ((*fetched.response)["updatedAt"], "2023-11-14T22:13:21.000Z");
  EXPECT_FALSE(missing.ok());
  // 101 is Parse's code for an object that is not found.
  EXPECT_EQ(missing.code, 101);
}

TEST_F(FakeBackendTest, RulesFailOrHoldRequestsWhileServingAndHeldOnesWaitForTheTest) {
  // A rule applies to requests matching it when serve() runs, so both must be in place before that
  // call.
  backend.intercept(Match::query("Message"), FakeBackend::Reply::held());
  backend.intercept(Match::create("Message1"), FakeBackend::Reply::networkFailure());
  backend::ParseResponse held, copy;
  rest.getObjects("Message", {{"where", {{"read", false}}}}, into(held));
  rest.createObject("Message1", {{"text", "copy"}}, into(copy));
  backend.serve();
  EXPECT_TRUE(copy.networkError);
  // A create that fails on the network stores nothing, so the test can tell a lost request from a
  // lost answer.
  EXPECT_TRUE(backend.records("Message1").empty());
  backend.serve();
  ASSERT_EQ(backend.open(Match::any()).size(), 1u) << "a held request stays open";

  // Added after the query was sent but before it is answered, the record is still found: results
  // are worked out at answer time.
  backend.add("Message", {{"read", false}});
  backend.answer(backend.open(Match::any())[0].id);
  EXPECT_EQ(held.resultList().size(), 1u);
}

// The app links a signature by the name and address that the upload's answer gives.
TEST_F(FakeBackendTest, UploadsAreKeptUnderTheNameTheirAnswerGivesAndPushesAreKept) {
  std::filesystem::create_directories(tmp.path() / "sig");
  // The first byte, 0x89, is not valid UTF-8 on its own, so the upload has to carry the content as
  // raw bytes.
  engine::writeFileAtomically(tmp.path() / "sig" / "abc.png", "\x89PNG-bytes");
  backend::ParseResponse uploaded, pushed;
  rest.uploadFile({{"filename", "sig/abc.png"}, {"baseDir", tmp.path().string()}}, into(uploaded));
  const json push = {{"where", {{"channels", "therapist12"}}}, {"data", {{"alert", "Signed"}}}};
  rest.sendPush(push, into(pushed));
  // The push is open as well, but the upload matcher counts only the upload.
  EXPECT_EQ(backend.open(Match::upload()).size(), 1u);
  backend.serve();

  ASSERT_TRUE(uploaded.ok());
  const std::string name = (*uploaded.response)["name"];
  // Something precedes "_abc.png" in the stored name, so the url and the files() lookup use the
  // name from the answer, not the local one.
  EXPECT_TRUE(name.ends_with("_abc.png")) << name;
  EXPECT_EQ((*uploaded.response)["url"], "https://files.test/" + name);
  EXPECT_EQ(backend.files().at(name), "\x89PNG-bytes");
  EXPECT_TRUE(pushed.ok());
  EXPECT_EQ(backend.pushes(), std::vector<json>{push});
}

}  // namespace
}  // namespace qmv::testing
