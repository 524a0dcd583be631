/*
 * Drives RestClient against a running Parse backend, from single objects and batches through
 * queries, installations, pushes and files to cloud functions and users. The client is
 * asynchronous; call() waits for the answer so that each test reads as a sequence of steps, where
 * later requests use ids, urls or tokens from earlier answers. Records stay in the backend between
 * tests, so names and markers come from LiveBackend::unique and queries filter on them to see just
 * their own data.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/files.h"
#include "support/live_backend.h"

namespace qmv::backend {
namespace {

using nlohmann::json;
using qmv::testing::LiveBackend;

class RestClientLive : public ::testing::Test {
 protected:
  ParseResponse call(const std::function<void(ParseCallback)>& send) { return live.await(send); }
  LiveBackend live;
  // Bound to the client inside live, so live has to be declared first: members are initialized in
  // the order of their declaration.
  RestClient& client = live.client();
};

TEST_F(RestClientLive, CreateGetUpdateDelete) {
  const std::string marker = LiveBackend::unique("crud");
  auto created = call([&](auto cb) { client.createObject("TestThing", {{"marker", marker}}, cb); });
  ASSERT_TRUE(created.ok()) << created.error.value_or("");
  const std::string id = (*created.response)["objectId"];

  auto got = call([&](auto cb) { client.getObject("TestThing", id, cb); });
  ASSERT_TRUE(got.ok());
  EXPECT_EQ((*got.response)["marker"], marker);

  auto updated = call([&](auto cb) { client.updateObject("TestThing", id, {{"n", 2}}, cb); });
  ASSERT_TRUE(updated.ok());
  // Reads the object again because the update's own answer does not prove that the new field was
  // stored.
  got = call([&](auto cb) { client.getObject("TestThing", id, cb); });
  EXPECT_EQ((*got.response)["n"], 2);

  auto deleted = call([&](auto cb) { client.deleteObject("TestThing", id, cb); });
  ASSERT_TRUE(deleted.ok());
  got = call([&](auto cb) { client.getObject("TestThing", id, cb); });
  EXPECT_FALSE(got.ok());
  // 101 is Parse's code for an object that was not found. It comes along with HTTP status 404, and
  // the client must pass on both.
  EXPECT_EQ(got.code, 101);
  EXPECT_EQ(got.httpStatusCode, 404);
}

// The middle update names an object that does not exist. It must fail alone: the first and the
// third still go through, and each gets its own answer.
TEST_F(RestClientLive, BatchUpdatesEachRecordAndReportsEachAnswer) {
  const std::string marker = LiveBackend::unique("batch");
  std::vector<std::string> ids;
  for (int i = 0; i < 2; ++i) {
    auto created = call([&](auto cb) {
      client.createObject("TestThing", {{"marker", marker}}, cb);
    });
    ASSERT_TRUE(created.ok()) << created.error.value_or("");
    ids.push_back((*created.response)["objectId"]);
  }
  std::vector<ParseResponse> answers;
  // All three updates share this callback, so answers[i] belongs to update i only if the callbacks
  // run in the order of the batch. The checks below rely on that.
  const auto note = [&](const ParseResponse& r) { answers.push_back(r); };
  client.batch({RestClient::batchedUpdate("TestThing", ids[0], {{"n", 1}}, note),
                RestClient::batchedUpdate("TestThing", "noSuchThing", {{"n", 2}}, note),
                RestClient::batchedUpdate("TestThing", ids[1], {{"n", 3}}, note)});
  ASSERT_TRUE(live.waitUntil([&] { return answers.size() == 3; }));
  ASSERT_TRUE(answers[0].ok()) << answers[0].error.value_or("");
  EXPECT_TRUE(answers[0].response->contains("updatedAt"));
  EXPECT_FALSE(answers[1].ok());
  EXPECT_EQ(answers[1].code, 101);
  EXPECT_TRUE(answers[2].ok()) << answers[2].error.value_or("");

  // Sorting by n makes the result order certain: the first object holds 1 and the second 3. The 2
  // meant for the missing object must appear nowhere.
  auto stored = call([&](auto cb) {
    client.getObjects("TestThing", {{"where", {{"marker", marker}}}, {"order", "n"}}, cb);
  });
  ASSERT_TRUE(stored.ok());
  ASSERT_EQ(stored.resultList().size(), 2u);
  EXPECT_EQ(stored.resultList()[0]["n"], 1);
  EXPECT_EQ(stored.resultList()[1]["n"], 3);
}

TEST_F(RestClientLive, QueriesOnDateTextAndNotEqual) {
  // Gives the run a receiver number of its own, so the counts below see just these four messages.
  // With "12345" as the first five characters it becomes 912345; the text has to begin with a
  // digit, or stoi throws.
  const int receiver = 900'000 + std::stoi(LiveBackend::unique("").substr(0, 5));
  for (const auto& [date, read] : {std::pair{"2024-04-30", false}, std::pair{"2024-05-01", false},
                                   std::pair{"2024-05-09", true}, std::pair{"2024-06-01", false}}) {
    auto r = call([&](auto cb) {
      client.createObject("Message",
                          {{"parentReceiverID", receiver},
                           {"MDate", date},
                           {"read", read},
                           {"text", "a b \"c\" {d} $e"}},
                          cb);
    });
    ASSERT_TRUE(r.ok());
  }
  // Dates are stored as text, and year-month-day text sorts like the dates themselves. From
  // 2024-05-01 on, the bound included, three of the four match: 05-01, 05-09 and 06-01.
  auto since = call([&](auto cb) {
    client.getObjects(
        "Message",
        {{"where", {{"parentReceiverID", receiver}, {"MDate", {{"$gte", "2024-05-01"}}}}}}, cb);
  });
  ASSERT_TRUE(since.ok()) << since.error.value_or("");
  EXPECT_EQ(since.resultList().size(), 3u);

  // Adds a second condition on another field: of the three matches, 05-09 is read and drops out,
  // which leaves two.
  auto unread = call([&](auto cb) {
    client.getObjects("Message",
                      {{"where",
                        {{"parentReceiverID", receiver},
                         {"MDate", {{"$gte", "2024-05-01"}}},
                         {"read", {{"$ne", true}}}}},
                       {"limit", 1000}},
                      cb);
  });
  ASSERT_TRUE(unread.ok());
  ASSERT_EQ(unread.resultList().size(), 2u);
  // Quotes, braces and a dollar sign must survive the JSON encoding both ways.
  EXPECT_EQ(unread.resultList()[0]["text"], "a b \"c\" {d} $e");
}

TEST_F(RestClientLive, InstallationCreatedUpdatedAndFoundByToken) {
  const std::string token = LiveBackend::unique("token");
  auto created = call([&](auto cb) {
    client.createInstallation({{"deviceType", "android"},
                               {"deviceToken", token},
                               {"pushType", "gcm"},
                               {"channels", {"parent12"}},
                               {"appName", "QMV Text"},
                               {"onUpdate", 1.56}},
                              cb);
  });
  ASSERT_TRUE(created.ok()) << created.error.value_or("");
  const std::string id = (*created.response)["objectId"];

  auto updated = call([&](auto cb) {
    // The update sends the full channel list, since the stored array is replaced, not added to.
    // The two names differ only in case and must both be kept.
    client.updateInstallation(id, {{"channels", {"parent12", "Parent12"}}, {"onUpdate", 1.56}}, cb);
  });
  ASSERT_TRUE(updated.ok()) << updated.error.value_or("");

  auto found = call([&](auto cb) {
    client.getObjects("Installation", {{"where", {{"deviceToken", token}}}}, cb);
  });
  ASSERT_TRUE(found.ok()) << found.error.value_or("");
  // Exactly one record for the token shows that the update changed the installation and did not
  // create another.
  ASSERT_EQ(found.resultList().size(), 1u);
  EXPECT_EQ(found.resultList()[0]["objectId"], id);
  EXPECT_EQ(found.resultList()[0]["channels"], json({"parent12", "Parent12"}));
}

TEST_F(RestClientLive, PushToAChannelReachesTheAdapterWithWhereAndData) {
  // The fresh channel makes the where clause unique, which is how this push is picked out of the
  // gateway's list below.
  const std::string channel = LiveBackend::unique("therapist");
  const std::string token = LiveBackend::unique("pushtoken");
  auto installed = call([&](auto cb) {
    client.createInstallation(
        {{"deviceType", "ios"}, {"deviceToken", token}, {"channels", {channel}}}, cb);
  });
  ASSERT_TRUE(installed.ok()) << installed.error.value_or("");

  const json where = {{"channels", channel}};
  const json data = {
      {"alert", "Ana sent you a message"}, {"badge", "Increment"}, {"sound", "default"}};
  auto pushed = call([&](auto cb) { client.sendPush({{"where", where}, {"data", data}}, cb); });
  ASSERT_TRUE(pushed.ok()) << pushed.error.value_or("");

  json kept;
  // The push may reach the gateway after sendPush has been answered, so the list is fetched again
  // until an entry with the same where clause turns up.
  const bool arrived = live.waitUntil([&] {
    const auto answer = live.get(live.settings.pushGatewayUrl + "pushes");
    for (const auto& push : json::parse(answer.body, nullptr, false)) {
      // Checks is_object first because value() throws on anything that is not a JSON object.
      if (push.is_object() && push.value("where", json()) == where) kept = push;
    }
    return !kept.is_null();
  });
  ASSERT_TRUE(arrived) << "the push adapter never received the push";
  EXPECT_EQ(kept["data"]["alert"], data["alert"]);
  // Only the installation made above listens on the channel, so the adapter must be handed that
  // one and its token.
  ASSERT_EQ(kept["installations"].size(), 1u);
  EXPECT_EQ(kept["installations"][0]["deviceToken"], token);
}

TEST_F(RestClientLive, UploadedPngIsLinkedAndQueriedBack) {
  ASSERT_TRUE(live.openSession("ana.pena", "demo1234")) << "uploads need a session";
  // A 1x1 PNG.
  const std::string png(
      "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\rIDATx"
      "\x9c"
      "c\xf8\xcf\xc0\xf0\x1f\0\x05\0\x01\xff\x89\x99=\x1d\0\0\0\0IEND\xae"
      "B`\x82",
      70);
  // The upload names the file without a folder, so it has to be in place before uploadFile is
  // called.
  ASSERT_TRUE(engine::writeFileAtomically(live.tmp.path() / "saveBtn.png", png));
  std::vector<ParseResponse> progress;
  auto uploaded = call([&](auto cb) {
    client.uploadFile({{"filename", "saveBtn.png"}}, [&progress, cb](ParseResponse&& r) {
      if (r.isProgress()) progress.push_back(r);
      cb(std::move(r));
    });
  });
  ASSERT_TRUE(uploaded.ok()) << uploaded.error.value_or("") << " " << uploaded.httpStatusCode;
  const std::string name = (*uploaded.response)["name"];
  const std::string url = (*uploaded.response)["url"];

  const std::string marker = LiveBackend::unique("sig");
  auto record = call([&](auto cb) { client.createObject("Covid19Sig", {{"marker", marker}}, cb); });
  ASSERT_TRUE(record.ok());
  const std::string id = (*record.response)["objectId"];
  // Uploading alone ties the file to no record. This step stores its name and url in the record's
  // imgFile field, which Parse then returns as an object of type File.
  auto linked = call([&](auto cb) { client.linkFile("Covid19Sig", id, "imgFile", name, url, cb); });
  ASSERT_TRUE(linked.ok()) << linked.error.value_or("");

  auto found = call([&](auto cb) {
    client.getObjects("Covid19Sig", {{"where", {{"marker", marker}}}}, cb);
  });
  ASSERT_EQ(found.resultList().size(), 1u);
  const json imgFile = found.resultList()[0]["imgFile"];
  EXPECT_EQ(imgFile["__type"], "File");
  EXPECT_EQ(imgFile["name"], name);
  // Fetches the url found in the record, not the one from the upload, so the whole path from
  // record to bytes is checked.
  EXPECT_EQ(live.get(imgFile["url"]).body, png);
}

TEST_F(RestClientLive, UploadedBytesDownloadIntoAFile) {
  ASSERT_TRUE(live.openSession("ana.pena", "demo1234")) << "uploads need a session";
  const std::string bytes = "note " + LiveBackend::unique("bytes");
  auto uploaded = call([&](auto cb) { client.uploadBytes("note.txt", bytes, cb); });
  ASSERT_TRUE(uploaded.ok()) << uploaded.error.value_or("") << " " << uploaded.httpStatusCode;
  const std::string url = (*uploaded.response)["url"];

  const auto path = live.tmp.path() / "downloads" / "note.txt";
  std::filesystem::create_directories(path.parent_path());
  auto downloaded = call([&](auto cb) { client.download(url, path, cb); });
  ASSERT_TRUE(downloaded.ok()) << downloaded.httpStatusCode;
  EXPECT_EQ((*downloaded.response)["path"], path.string());
  EXPECT_EQ(engine::readFile(path), bytes);

  // A missing file is an HTTP answer, not a network error, and the body of the 404 must not end up
  // on disk as if it were the download.
  const auto missingPath = live.tmp.path() / "downloads" / "missing.txt";
  auto missing = call([&](auto cb) { client.download(url + "-missing", missingPath, cb); });
  EXPECT_FALSE(missing.ok());
  EXPECT_FALSE(missing.networkError);
  EXPECT_EQ(missing.httpStatusCode, 404);
  EXPECT_FALSE(std::filesystem::exists(missingPath));
}

TEST_F(RestClientLive, CloudFunctionWithoutParameters) {
  // A null value stands for no parameters; the backend has to define a cloud function called
  // hello.
  auto answer = call([&](auto cb) { client.run("hello", nullptr, cb); });
  ASSERT_TRUE(answer.ok()) << answer.error.value_or("");
  EXPECT_TRUE(answer.response->contains("result"));
  EXPECT_EQ(answer.requestType, "functions");
}

TEST_F(RestClientLive, CreatedUserLogsInAndReadsItself) {
  const std::string username = LiveBackend::unique("user");
  auto created = call([&](auto cb) {
    client.createUser({{"username", username}, {"password", "pw-" + username}}, cb);
  });
  ASSERT_TRUE(created.ok()) << created.error.value_or("");

  // Drops any session left from creating the user, so the token checked below can only come from
  // loginUser. getMe then depends on that token to know who is asking.
  client.clearSessionToken();
  auto login = call([&](auto cb) {
    client.loginUser({{"username", username}, {"password", "pw-" + username}}, cb);
  });
  ASSERT_TRUE(login.ok()) << login.error.value_or("");
  EXPECT_FALSE(client.getSessionToken().empty());

  auto me = call([&](auto cb) { client.getMe(cb); });
  ASSERT_TRUE(me.ok()) << me.error.value_or("");
  EXPECT_EQ((*me.response)["username"], username);

  auto wrong = call([&](auto cb) {
    client.loginUser({{"username", username}, {"password", "wrong"}}, cb);
  });
  EXPECT_FALSE(wrong.ok());
  // Parse answers a wrong password with 101 as well, so the code alone does not tell a failed
  // login from a missing object.
  EXPECT_EQ(wrong.code, 101);
}

}  // namespace
}  // namespace qmv::backend
