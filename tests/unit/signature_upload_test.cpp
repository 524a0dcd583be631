#include "scenes/signature/signature_upload.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "app/save_progress_notice.h"
#include "backend/rest_client.h"
#include "core/local_date.h"
#include "core/profile_store.h"
#include "engine/files.h"
#include "engine/qt/headless_platform.h"
#include "engine/qt/qt_application.h"
#include "scenes/signature/signature_records.h"
#include "signature_fake_backend.h"
#include "support/fake_http.h"
#include "support/fake_keychain.h"
#include "support/temp_dir.h"

namespace qmv::scenes::signature {
namespace {

using nlohmann::json;
using Kind = qmv::testing::SignatureBackend::Kind;
using Reply = qmv::testing::SignatureBackend::Reply;

// Starts with bytes that are not plain text and holds line breaks, so a body altered on its way
// would show. It has no zero byte, which lets the tests compare it as a C string.
constexpr const char* kPng = "\x89PNG\r\n\x1a\n-signature-bytes";

core::BackendSettings testBackend() {
  core::BackendSettings settings;
  settings.url = "https://b.test/1/";
  return settings;
}

// Holds one phone, one backend and one profile per test. Members are built in the order they are
// declared and destroyed in reverse, so that order is part of the setup.
class SignatureUploadTest : public ::testing::Test {
 protected:
  SignatureUploadTest() {
    rest.init({{"appId", "app-id"}, {"apiKey", "rest-key"}, {"masterKey", ""}});
    // The profile is loaded, changed and saved back, so the fields not set here keep their values.
    json profile = profiles.loadGameData();
    profile["parentID"] = 501;
    profile["name"] = "Ana Peña";
    profiles.saveGameData(profile);
    // The latest visit, 2024-03-01, stands in the middle, so taking the first or the last entry
    // would pick the wrong therapist. Its tid is a string while the others are numbers, so both
    // forms have to be accepted.
    backend.visits = json::array({{{"VDate", "2024-02-10"}, {"tid", 14}},
                                  {{"VDate", "2024-03-01"}, {"tid", "12"}},
                                  {{"VDate", "2024-01-20"}, {"tid", 18}}});
  }

  // OK pressed: the image is still being written.
  void begin(std::vector<long long> pids, Position position = {41.878113, -87.629799}) {
    // The signing gets a callback that reads this member, not a copy of the position, so a later
    // begin also changes what an earlier signing would read.
    here = position;
    SigningFacts facts;
    facts.parentId = 501;
    facts.deviceId = "device-1";
    facts.dateTime = "3/5/24, 9:07 AM";
    facts.currentUpdate = 1.56;
    facts.peChoice = 2;
    // Each signing is kept in the list, because destroying it is what ends its interest in
    // answers; a test that wants that clears the list.
    signings.push_back(std::make_unique<SignatureUpload>(
        UploadServices{phone.loop(), rest, notice, phone.worker(), [this] { return here; }}, facts,
        Signer{std::move(pids), "Ana Peña"}));
    signings.back()->start(picture, image);
  }
  // Goes one step further than begin: when it returns the image job has run, but no request has
  // been answered until serve is called.
  void sign(std::vector<long long> pids, Position position = {41.878113, -87.629799}) {
    begin(std::move(pids), position);
    phone.manualLoop().runDue();  // the worker's turn
  }
  std::vector<std::string> alertTitles() {
    std::vector<std::string> titles;
    for (const auto& alert : phone.alerts().open()) titles.push_back(alert.title);
    return titles;
  }

  qmv::testing::TempDir dir;
  std::filesystem::path image = dir.path() / "saveBtn.png";
  qmv::testing::FakeKeychain keychain;
  qmv::testing::FakeHttp http;
  qmv::testing::SignatureBackend backend{http};
  // The comma expression is there for its position: it makes sure the Qt application exists before
  // phone, the next member, is constructed.
  bool qtReady = (qmv::engine::ensureQtApplication(), true);
  engine::HeadlessPlatform phone{std::string(QMV_SOURCE_DIR) + "/assets"};
  backend::RestClient rest{testBackend(), http, phone.loop(), dir.path()};
  core::ProfileStore profiles{dir.path(), keychain};
  app::SaveProgressNotice notice{phone.loop(), phone.alerts(), profiles, rest};
  Position here;
  // A job writes the file and returns the bytes it wrote, or nullopt if writing failed. It is a
  // member so that a test can put a failing job in its place before signing.
  engine::PngJob picture = [](const std::filesystem::path& path) -> std::optional<std::string> {
    if (!engine::writeFileAtomically(path, kPng)) return std::nullopt;
    return kPng;
  };
  // Declared last and therefore destroyed first, while the loop, client and notice handed to the
  // signings still exist.
  std::vector<std::unique_ptr<SignatureUpload>> signings;
};

TEST_F(SignatureUploadTest, TwoPatientsGiveTwoRecordsOfOneImageAndOnePushToTheLatestVisit) {
  begin({1001, 1002});
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"Saving/Guardando"}) << "while it is written";
  EXPECT_TRUE(http.requests().empty());
  EXPECT_TRUE(signings.back()->running());
  phone.manualLoop().runDue();
  EXPECT_EQ(*engine::readFile(image), kPng);
  backend.serve();
  EXPECT_FALSE(signings.back()->running()) << "its owner may let it go";

  const auto uploads = http.requests();
  ASSERT_EQ(backend.count(Kind::Upload), 2u);
  const auto& upload = uploads.front().request;
  EXPECT_EQ(upload.method, "POST");
  EXPECT_EQ(upload.url, "https://b.test/1/files/saveBtn.png");
  EXPECT_EQ(upload.body, kPng);
  EXPECT_EQ(qmv::testing::FakeHttp::header(upload, "Content-Type"), "image/png");
  EXPECT_EQ(qmv::testing::FakeHttp::header(upload, "X-Parse-Application-Id"), "app-id");
  EXPECT_EQ(qmv::testing::FakeHttp::header(upload, "X-Parse-REST-API-Key"), "rest-key");
  EXPECT_EQ(qmv::testing::FakeHttp::header(upload, "X-Parse-Session-Token"), "");

  ASSERT_EQ(backend.records.size(), 2u);
  std::set<long long> pids;
  for (const auto& [id, record] : backend.records) {
    pids.insert(record["pid"].get<long long>());
    EXPECT_EQ(record["parentID"], 501);
    EXPECT_EQ(record["latLong"], "41.878113,-87.629799");
    EXPECT_EQ(record["peChoice"], 2);
    EXPECT_EQ(record["telepractice"], 0);
    EXPECT_EQ(record["dateTime"], "3/5/24, 9:07 AM");
    EXPECT_EQ(record["imgFile"]["__type"], "File");
    EXPECT_EQ(record["imgFile"]["name"], record["imgFile"]["url"]);
    EXPECT_THAT(record["imgURL"].get<std::string>(), ::testing::StartsWith("https://files.test/"));
  }
  EXPECT_EQ(pids, (std::set<long long>{1001, 1002}));

  ASSERT_EQ(backend.count(Kind::Visits), 1u);
  const std::string visitQuery = backend.urlsOf(Kind::Visits).front();
  EXPECT_THAT(visitQuery, ::testing::HasSubstr("%24ne%22%3A30"));  // pre-emptive visits left out
  const auto pushes = backend.bodiesOf(Kind::Push);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0]["where"]["channels"], "therapist12");
  EXPECT_EQ(pushes[0]["data"]["alert"], "Ana Peña's signature was sent from Tamsorn Text");
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"Signature received/Firma recibida"})
      << "the first confirmed record closes the notice and says so, once";
  EXPECT_EQ(profiles.loadGameData()["signedVisit"],
            (json{{"date", core::localDateText(phone.loop().now())}, {"parentID", 501}}));

  phone.manualLoop().advance(10'000);
  EXPECT_EQ(alertTitles().size(), 1u) << "the notice's own timer finds nothing to report";
}

TEST_F(SignatureUploadTest, TheReceivedSignatureIsToldInThePreferencesForm) {
  const struct {
    const char* lang;
    const char* title;
    const char* message;
  } cases[] = {
      {"english", "Signature received", "Today's visit is signed."},
      {"spanish", "Firma recibida", "La visita de hoy está firmada."},
      {"", "Signature received/Firma recibida",
       "Today's visit is signed.\nLa visita de hoy está firmada."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    json profile = profiles.loadGameData();
    profile["langPreference"] = c.lang;
    profiles.saveGameData(profile);
    sign({1001});
    backend.serve();
    const auto open = phone.alerts().open();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].title, c.title);
    EXPECT_EQ(open[0].message, c.message);
    EXPECT_EQ(open[0].buttons, std::vector<std::string>{"OK"});
    phone.alerts().cancel(open[0].id);
  }
}

TEST_F(SignatureUploadTest, ASignatureReceivedInTheBackgroundIsKeptWithoutAnAlert) {
  sign({1001});
  notice.appSuspended();
  backend.serve();
  EXPECT_TRUE(alertTitles().empty());
  EXPECT_EQ(profiles.loadGameData()["signedVisit"]["parentID"], 501);
}

// The two coordinates count only together: if one is absent, the other is dropped as well. A
// latitude of 0 is treated like an absent one, so 0 with -87.6 gives "0,0" and not "0,-87.6".
TEST_F(SignatureUploadTest, AMissingPositionIsWrittenAsZeros) {
  for (const Position& position : {Position{}, Position{0, -87.6}, Position{41.8, std::nullopt}}) {
    sign({1001}, position);
    backend.serve();
    // Create bodies pile up over the three rounds, so the last one belongs to the position just
    // signed.
    EXPECT_EQ(backend.bodiesOf(Kind::Create).back()["latLong"], "0,0");
  }
}

// A signing has three retries: the first upload and three more make four. A fifth would succeed
// here, so the count of 4 shows that the signing gave up by itself.
TEST_F(SignatureUploadTest, ThreeAnswersWithoutAFileNameRetryAndTheFourthShowsTheError) {
  backend.fault = [](Kind kind, int nth) -> std::optional<Reply> {
    if (kind == Kind::Upload && nth <= 4) return Reply{400, R"({"code":130,"error":"bad"})"};
    return std::nullopt;
  };
  sign({1001});
  backend.serve();
  EXPECT_EQ(backend.count(Kind::Upload), 4u);
  EXPECT_EQ(backend.count(Kind::Create), 0u);
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"ERROR"});
}

TEST_F(SignatureUploadTest, ThreeFailuresAreRecoveredFromWithoutAnError) {
  backend.fault = [](Kind kind, int nth) -> std::optional<Reply> {
    if (kind == Kind::Upload && nth <= 3) return Reply{200, "<html>busy</html>"};
    return std::nullopt;
  };
  sign({1001});
  backend.serve();
  EXPECT_EQ(backend.count(Kind::Upload), 4u);
  EXPECT_EQ(backend.count(Kind::Push), 1u);
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"Signature received/Firma recibida"});
  phone.manualLoop().advance(10'000);
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"Signature received/Firma recibida"})
      << "no error after the recovery";
}

// Every way a signing can fail must end in the error, never in a closed notice alone: the parent
// would take a signature that never arrived for sent.
struct FailureCase {
  // Becomes the last part of the test's name, so it must be unique and consist of letters and
  // digits.
  const char* name;
  Kind kind;
  Reply reply;
  std::size_t uploads;  // including the retries the failure leads to
};

class SignatureUploadFailureTest : public SignatureUploadTest,
                                   public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SignatureUploadFailureTest, EndsInTheErrorWithNoPush) {
  const FailureCase c = GetParam();
  // The running number is ignored, so every request of this kind fails and retries cannot get past
  // it. The case is captured by value because backend.fault outlives this local variable.
  backend.fault = [c](Kind kind, int) -> std::optional<Reply> {
    if (kind == c.kind) return c.reply;
    return std::nullopt;
  };
  sign({1001});
  backend.serve();
  EXPECT_EQ(backend.count(Kind::Upload), c.uploads);
  EXPECT_EQ(backend.count(Kind::Push), 0u);
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"ERROR"});
  // Moves past the notice's own timer, which must not add a second error to the one already shown.
  phone.manualLoop().advance(10'000);
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"ERROR"}) << "the error comes once";
}

// The upload counts tell where a failure leads. A failed Create ends the signing at once, with 1
// upload. A failed Upload, Link or Check starts again from the upload until the three retries are
// spent, which makes 1 + 3 = 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignatureUploadFailureTest,
    ::testing::Values(
        FailureCase{"UploadNetworkFailure", Kind::Upload, {0, "", true}, 4},
        FailureCase{"UploadNotJson", Kind::Upload, {502, "Bad Gateway"}, 4},
        FailureCase{"RecordRefused", Kind::Create, {400, R"({"code":111,"error":"bad"})"}, 1},
        FailureCase{"RecordNetworkFailure", Kind::Create, {0, "", true}, 1},
        FailureCase{"LinkRefused", Kind::Link, {400, R"({"code":111,"error":"bad"})"}, 4},
        FailureCase{"RecordWithoutItsImage", Kind::Check, {200, R"({"results":[{}]})"}, 4},
        FailureCase{"RecordQueryError", Kind::Check, {500, R"({"code":1,"message":"x"})"}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The three retries belong to the signing, not to each patient: two first uploads and three
// retries make 5, where separate allowances would make 8.
TEST_F(SignatureUploadTest, RetriesAreSharedByAllPatientsOfASigningAndStartAgainWithTheNext) {
  backend.fault = [](Kind kind, int) -> std::optional<Reply> {
    if (kind == Kind::Upload) return Reply{0, "", true};
    return std::nullopt;
  };
  sign({1001, 1002});
  backend.serve();
  EXPECT_EQ(backend.count(Kind::Upload), 2u + 3u);
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"ERROR"});

  // Closes the error of the first signing, so that the second starts with no alert open.
  phone.alerts().press(phone.alerts().open().front().id, 0);
  backend.fault = nullptr;
  sign({1001});
  backend.serve();
  // The total includes the 5 uploads from before, so the new signing needed just one.
  EXPECT_EQ(backend.count(Kind::Upload), 6u);
  EXPECT_EQ(backend.count(Kind::Push), 1u);
}

TEST_F(SignatureUploadTest, AFailedVisitQueryOrNoVisitKeepsTheRecordsAndSendsNoPush) {
  backend.visits = json::array();
  sign({1001});
  backend.serve();
  backend.fault = [](Kind kind, int) -> std::optional<Reply> {
    if (kind == Kind::Visits) return Reply{500, R"({"code":1,"message":"x"})"};
    return std::nullopt;
  };
  sign({1001});
  backend.serve();
  EXPECT_EQ(backend.records.size(), 2u);
  EXPECT_EQ(backend.count(Kind::Push), 0u);
  EXPECT_THAT(alertTitles(), ::testing::Each(std::string("Signature received/Firma recibida")))
      << "the signatures arrived";
}

// Without image bytes there is nothing to send, so the signing ends in the error before its first
// upload.
TEST_F(SignatureUploadTest, AnImageThatCouldNotBeWrittenShowsTheError) {
  picture = [](const std::filesystem::path&) { return std::optional<std::string>(); };
  sign({1001});
  backend.serve();
  EXPECT_EQ(backend.count(Kind::Upload), 0u);
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"ERROR"});
}

TEST_F(SignatureUploadTest, ASignerWithoutAPatientIsToldAndNothingIsStored) {
  // The last case expects both texts in one message, English first, separated by a line break.
  const struct {
    const char* lang;
    const char* message;
  } cases[] = {
      {"english",
       "Your signature could not be recorded: no patient is linked to your account. Please call "
       "the office."},
      {"spanish",
       "No se pudo registrar su firma: no hay ningún paciente vinculado a su cuenta. Por favor "
       "llame a la oficina."},
      {"",
       "Your signature could not be recorded: no patient is linked to your account. Please call "
       "the office.\nNo se pudo registrar su firma: no hay ningún paciente vinculado a su cuenta. "
       "Por favor llame a la oficina."},
  };
  for (const auto& c : cases) {
    // The language is taken from the stored profile, so it has to be saved before the signing
    // starts.
    json profile = profiles.loadGameData();
    profile["langPreference"] = c.lang;
    profiles.saveGameData(profile);
    sign({});
    backend.serve();
    // Lets the notice's timer run out as well; there must still be exactly one alert after it.
    phone.manualLoop().advance(11'000);
    const auto open = phone.alerts().open();
    ASSERT_EQ(open.size(), 1u) << c.lang;
    EXPECT_EQ(open[0].title, "ERROR");
    EXPECT_EQ(open[0].message, c.message);
    // Dismissed so that the next case again finds a single open alert.
    phone.alerts().press(open[0].id, 0);
  }
  EXPECT_TRUE(http.requests().empty());
}

// Destroying a signing is how its owner cancels it. Answers and a finished image that arrive
// afterwards must not continue the work or reach the destroyed object.
TEST_F(SignatureUploadTest, ADroppedSigningHearsNoMoreAnswersNorItsImage) {
  sign({1001, 1002});
  // Both uploads are already under way here. They still get their answers from serve, but no
  // record may follow.
  signings.clear();
  backend.serve();
  EXPECT_EQ(backend.count(Kind::Upload), 2u);
  EXPECT_EQ(backend.count(Kind::Create), 0u);

  begin({1001});
  // This time the signing goes before the worker's turn, so the upload count stays at the 2 from
  // the first half.
  signings.clear();
  phone.manualLoop().runDue();
  EXPECT_EQ(backend.count(Kind::Upload), 2u) << "dropped while its image was written";
}

}  // namespace
}  // namespace qmv::scenes::signature
