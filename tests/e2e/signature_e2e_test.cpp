// The road of one signature: the demo parent signs on her phone, the backend keeps the record
// with its image and position, and the therapist of her latest visit hears of it on his phone.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <memory>

#include "engine/files.h"
#include "engine/given_location.h"
#include "scenes/signature/signature_scene.h"
#include "support/e2e_phone.h"
#include "support/live_backend.h"
#include "support/signature_driver.h"

namespace qmv::testing {
namespace {

using nlohmann::json;

const std::filesystem::path kShots = "/tmp/qmv-shots";

TEST(SignatureRoadTest, TheDemoParentSignsAndTheTherapistOfHerLatestVisitHearsOfIt) {
  // The screenshots below are written into this folder, so it is made before the first of them.
  std::filesystem::create_directories(kShots);
  LiveBackend live;
  E2EPhone therapist(live, "therapist");
  // The therapist signs in before the parent signs, so his device is registered by the time the
  // push about the signature goes out.
  ASSERT_TRUE(therapist.start());
  ASSERT_TRUE(therapist.signIn("lucia", "demo1234"));

  E2EPhone parent(live, "parent");
  // These coordinates come back in the stored record as "41.878113,-87.629799", latitude first and
  // with all six decimals. The location is set before the phone starts.
  engine::LocationReport here;
  here.latitude = 41.878113;
  here.longitude = -87.629799;
  parent.platform().setLocation(
      std::make_unique<engine::GivenLocation>(parent.platform().loop(), here));
  ASSERT_TRUE(parent.start());
  ASSERT_TRUE(parent.signIn("ana.pena", "demo1234"));
  engine::Platform& phone = parent.platform();
  SignatureDriver finger(phone.stage());
  ASSERT_TRUE(parent.closeAlert("Welcome!"));
  ASSERT_TRUE(parent.openSignature()) << "the signature row did not open the signature screen";
  // The busy indicator stays on while the position is being looked for, so the screen is ready to
  // be signed when the slide has ended and the indicator is off.
  ASSERT_TRUE(live.waitUntil([&] {
    return !phone.scenes().changing() && !phone.activity().isOn();
  })) << "the signature screen found no position";
  // The cast is unchecked and relies on openSignature having loaded the scene under this name.
  auto& screen = *static_cast<scenes::SignatureScene*>(phone.scenes().loadedScene("signature"));
  ASSERT_TRUE(screen.hasPlan()) << "the demo parent's holiday question is missing";

  // The returned point lies on the strokes, in stage units. It is kept to look up the same spot in
  // the saved picture.
  const engine::Point inked = finger.sign(screen);
  // The answer with index 0 is stored as peChoice 1, which is checked on the record below.
  finger.choose(screen, 0);
  ASSERT_TRUE(screen.saveButtonShown());
  phone.stage().saveScreenshot(kShots / "signature-e2e-signed.png");
  finger.pressOk(screen);

  const auto image = parent.app().device().documentsDir / scenes::SignatureScene::kImageName;
  ASSERT_TRUE(live.waitUntil([&] { return std::filesystem::exists(image); }))
      << "the worker wrote no picture";
  const QImage saved(QString::fromStdString(image.string()));
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.width(), phone.profile().pixelWidth());
  EXPECT_EQ(saved.height(), phone.profile().pixelHeight());
  // The picture is in device pixels and the point in stage units, so it is scaled first: at a
  // ratio of 3, the point (100, 200) is pixel (300, 600).
  const double ratio = phone.profile().pixelRatio;
  const QColor ink =
      saved.pixelColor(static_cast<int>(inked.x * ratio), static_cast<int>(inked.y * ratio));
  // Alpha runs to 255, so over 200 with a lightness under 80 means dark, nearly opaque ink, with
  // room for softened edges.
  EXPECT_GT(ink.alpha(), 200) << "the strokes are in the picture";
  EXPECT_LT(ink.lightness(), 80);
  EXPECT_EQ(saved.pixelColor(5, 5).alpha(), 0) << "and nothing else of the screen is";

  json records;
  const json where{{"deviceID", parent.app().device().deviceId}};
  // Each round asks the backend again. A record without imgFile keeps the wait going, so one seen
  // before its image is attached does not end it early.
  ASSERT_TRUE(live.waitUntil([&] {
    records = live.await([&](backend::ParseCallback cb) {
                    live.client().getObjects("Covid19Sig", {{"where", where}}, std::move(cb));
                  })
                  .resultList();
    return !records.empty() && records[0].contains("imgFile");
  })) << "no signature record with its image";
  ASSERT_EQ(records.size(), 1u) << "one record per patient";
  EXPECT_EQ(records[0]["pid"], 1001);
  EXPECT_EQ(records[0]["parentID"], 501);
  EXPECT_EQ(records[0]["latLong"], "41.878113,-87.629799");
  EXPECT_EQ(records[0]["peChoice"], 1);
  // The image is fetched through the URL in the record and compared byte for byte with the file on
  // the phone.
  const engine::HttpEvent file = live.get(records[0]["imgFile"]["url"].get<std::string>());
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.body, *engine::readFile(image)) << "the stored image is the one signed";

  // A parent-list sign-in writes no display name; the push then names the user name.
  const json profile = parent.profile();
  // With an empty name and the user name ana.pena, the expected text is "ana.pena's signature was
  // sent from Tamsorn Text".
  const std::string name =
      profile.value("name", "").empty() ? profile.value("username", "") : profile.value("name", "");
  const std::string expected = name + "'s signature was sent from Tamsorn Text";
  ASSERT_TRUE(
      live.waitUntil([&] { return therapist.hasHeard(expected); }, std::chrono::seconds(40)))
      << "Lucía, the therapist of Ana's latest visit, never heard of the signature";
  // The result is left unused on purpose: this gives the alert up to five seconds to appear for
  // the screenshot, and its absence fails nothing.
  live.waitUntil([&] { return !therapist.platform().alerts().open().empty(); },
                 std::chrono::seconds(5));
  therapist.platform().stage().saveScreenshot(kShots / "signature-e2e-therapist-push.png");
}

}  // namespace
}  // namespace qmv::testing
