// The banner for a message that arrives away from its conversation, and the settings: the
// language reaching the patients' records and a sign-out after which the backend and the phone
// hold nothing more of the person. Phones of the demo practice against the local backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/banner.h"
#include "backend/records/patient_file.h"
#include "engine/platform.h"
#include "support/access_client.h"
#include "support/e2e_phone.h"
#include "support/settings_driver.h"
#include "support/signature_driver.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using qmv::testing::AccessClient;
using qmv::testing::E2EPhone;
using qmv::testing::LiveBackend;
using qmv::testing::SignatureDriver;

constexpr long long kLucia = 12, kBegona = 14, kAna = 501, kSofia = 1001;

bool tapText(E2EPhone& phone, const std::string& text) {
  const engine::Text* shown = SignatureDriver(phone.platform().stage()).findText(text);
  if (!shown) return false;
  phone.tap(*shown);
  return true;
}

// Waits for the alert with the title and presses its button with the label.
bool press(LiveBackend& live, E2EPhone& phone, const std::string& title,
           const std::string& button) {
  return live.waitUntil([&] {
    for (const auto& alert : phone.platform().alerts().open()) {
      const auto at = std::find(alert.buttons.begin(), alert.buttons.end(), button);
      if (alert.title == title && at != alert.buttons.end()) {
        phone.platform().alerts().press(alert.id, static_cast<int>(at - alert.buttons.begin()));
        return true;
      }
    }
    return false;
  });
}

bool inView(E2EPhone& phone, const std::string& scene) {
  return phone.platform().scenes().currentScene() == scene && !phone.platform().scenes().changing();
}

// Lucía writes to Ana from her conversation, as a therapist does: the text, then its push.
bool luciaWritesToAna(E2EPhone& lucia, const std::string& text) {
  if (!inView(lucia, "BubbleMessages") && !lucia.openConversation(ListEntry::Type::Parent, kAna)) {
    return false;
  }
  return lucia.send(text);
}

// Waits for the banner that tells the text, taps it, and waits for the conversation it opens.
bool tapBannerFor(LiveBackend& live, E2EPhone& ana, const std::string& text) {
  app::Banner& banner = ana.app().banner();
  if (!live.waitUntil([&] { return banner.isShown() && banner.line() == text; })) return false;
  EXPECT_EQ(banner.title(),
            ana.list().allObjects().at(*ana.rowOf(ListEntry::Type::Therapist, kLucia)).name)
      << "the banner names the sender as the list does";
  EXPECT_EQ(banner.title().find("lucia"), std::string::npos) << "not by the login name";
  ana.tap(*banner.view());
  return live.waitUntil([&] {
    return inView(ana, "BubbleMessages") && !ana.conversation().isLoading() &&
           ana.conversation().conversation().partnerId == kLucia && ana.find(text) != nullptr;
  });
}

TEST(ComfortsE2E, ATextThatArrivesOnTheSignatureScreenIsABannerThatOpensItsConversation) {
  LiveBackend live;
  E2EPhone ana(live, "banner-ana");
  E2EPhone lucia(live, "banner-lucia", "android");
  ASSERT_TRUE(ana.start());
  ASSERT_TRUE(lucia.start());
  ASSERT_TRUE(ana.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(lucia.signIn("lucia", "demo1234"));
  ASSERT_TRUE(ana.closeAlert("Welcome!"));
  ASSERT_TRUE(ana.openSignature());

  const std::string text = LiveBackend::unique("Nos vemos el lunes");
  ASSERT_TRUE(luciaWritesToAna(lucia, text));
  EXPECT_TRUE(tapBannerFor(live, ana, text));
}

TEST(ComfortsE2E, ATextFromAnotherPartnerIsABannerInAConversationThatOpensTheirs) {
  LiveBackend live;
  E2EPhone ana(live, "banner-other-ana");
  E2EPhone lucia(live, "banner-other-lucia", "android");
  ASSERT_TRUE(ana.start());
  ASSERT_TRUE(lucia.start());
  ASSERT_TRUE(ana.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(lucia.signIn("lucia", "demo1234"));
  ASSERT_TRUE(ana.closeAlert("Welcome!"));
  ASSERT_TRUE(ana.openConversation(ListEntry::Type::Therapist, kBegona));

  const std::string text = LiveBackend::unique("¿Puede Sofía venir a las 4?");
  ASSERT_TRUE(luciaWritesToAna(lucia, text));
  ASSERT_TRUE(tapBannerFor(live, ana, text));

  // Now in Lucía's conversation: her next text is a bubble there.
  const std::string next = LiveBackend::unique("Perfecto");
  ASSERT_TRUE(lucia.send(next));
  EXPECT_TRUE(live.waitUntil([&] { return ana.find(next) != nullptr; }));
}

// A row of the settings, scrolled into view as a reader scrolls, then tapped. An alert the list
// left open (its welcome) holds the touches, so it is answered first, as a person does.
bool tapSettingsRow(E2EPhone& phone, const std::string& label) {
  for (const auto& open : phone.platform().alerts().open()) {
    phone.platform().alerts().press(open.id, 0);
  }
  const engine::Text* row = qmv::testing::SettingsDriver(phone.platform()).reach(label);
  if (!row) return false;
  phone.tap(*row);
  return true;
}

bool openSettings(LiveBackend& live, E2EPhone& phone) {
  return live.waitUntil([&] { return inView(phone, "Messages") && tapText(phone, "Settings"); }) &&
         live.waitUntil([&] { return inView(phone, "settings"); });
}

std::string patientLanguage(LiveBackend& live, long long pid) {
  const auto answer = live.await([&](backend::ParseCallback cb) {
    live.client().getObjects(backend::patient_file::kClass, {{"where", {{"ID", pid}}}},
                             std::move(cb));
  });
  const json found = answer.resultList();
  return found.is_array() && !found.empty() ? found.front().value("langPreference", "") : "";
}

TEST(ComfortsE2E, TheLanguageChosenInTheSettingsReachesThePatientsRecords) {
  LiveBackend live;
  E2EPhone ana(live, "settings-language-ana");
  ASSERT_TRUE(ana.start());
  ASSERT_TRUE(ana.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(openSettings(live, ana));

  ASSERT_TRUE(tapSettingsRow(ana, "Español"));
  EXPECT_TRUE(live.waitUntil([&] { return patientLanguage(live, kSofia) == "spanish"; }))
      << "Sofía's record kept " << patientLanguage(live, kSofia);
  EXPECT_EQ(ana.profile()["langPreference"], "spanish");
  EXPECT_NE(SignatureDriver(ana.platform().stage()).findText("Ajustes"), nullptr);

  // English again, as the demo practice's other tests expect of Ana's family.
  ASSERT_TRUE(tapSettingsRow(ana, "English"));
  EXPECT_TRUE(live.waitUntil([&] { return patientLanguage(live, kSofia) == "english"; }));
}

// The backend's answer to a request made with an old session token.
long long codeWithSession(LiveBackend& live, const std::string& token) {
  engine::HttpRequest request;
  request.method = "GET";
  request.url = live.settings.backend.url + "users/me";
  request.headers = {{"X-Parse-Application-Id", live.settings.backend.applicationId},
                     {"X-Parse-REST-API-Key", live.settings.backend.restApiKey},
                     {"X-Parse-REST-Client-Key", live.settings.backend.restClientKey},
                     {"X-Parse-Session-Token", token}};
  std::optional<engine::HttpEvent> ended;
  live.http().send(request, [&](const engine::HttpEvent& event) {
    if (event.kind == engine::HttpEvent::Kind::Ended) ended = event;
  });
  if (!live.waitUntil([&] { return ended.has_value(); })) return -1;
  const json body = json::parse(ended->body, nullptr, false);
  return body.is_object() ? body.value("code", 0LL) : 0;
}

std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ComfortsE2E, SignOutEndsTheSessionStopsThePushesAndForgetsThePerson) {
  LiveBackend live;
  E2EPhone ana(live, "sign-out-ana");
  ASSERT_TRUE(ana.start());
  ASSERT_TRUE(ana.signIn("ana.pena", "demo1234"));
  const std::string session = ana.app().rest().getSessionToken();
  const std::string deviceToken = ana.profile().value("deviceToken", "");
  ASSERT_FALSE(session.empty());
  ASSERT_FALSE(deviceToken.empty());
  ASSERT_EQ(codeWithSession(live, session), 0) << "the session was not Ana's to begin with";

  ASSERT_TRUE(openSettings(live, ana));
  ASSERT_TRUE(tapSettingsRow(ana, "Sign out"));
  ASSERT_TRUE(press(live, ana, "Sign out", "YES"));
  ASSERT_TRUE(
      live.waitUntil([&] { return inView(ana, "menu") && !ana.app().signOut().underWay(); }));

  // The backend refuses the old session: 209 is Parse's invalid session token.
  EXPECT_EQ(codeWithSession(live, session), 209);

  // The phone keeps nothing of Ana: no identity, no password in the keychain or its file.
  const json profile = ana.profile();
  EXPECT_EQ(profile.value("parentID", -1), 0);
  EXPECT_EQ(profile.value("username", "?"), "");
  EXPECT_EQ(profile.value("pids", json()), json::array());
  EXPECT_FALSE(profile.contains("password"));
  const auto keychainFile = live.tmp.path() / "sign-out-ana" / "keychain.json";
  if (std::filesystem::exists(keychainFile)) {
    EXPECT_EQ(fileText(keychainFile).find("demo1234"), std::string::npos);
  }

  // Lucía writes to Ana's family: the push reaches no installation with this phone's token.
  AccessClient luciaClient(live);
  ASSERT_TRUE(luciaClient.signIn({{"username", "lucia"}, {"password", "demo1234"}}));
  const std::string alert = "lucia sent you a message";
  const auto keptPushes = [&] {
    const json kept =
        json::parse(live.get(live.settings.pushGatewayUrl + "pushes").body, nullptr, false);
    return kept.is_array() ? kept : json::array();
  };
  const std::size_t keptBefore = keptPushes().size();
  const auto pushed = luciaClient.call(
      "sendPush",
      {{"where", {{"channels", "parent501"}}},
       {"data", {{"alert", alert}, {"badge", "Increment"}, {"sound", "tts_voice_message.mp3"}}}});
  ASSERT_TRUE(pushed.ok()) << pushed.error();
  json kept;
  ASSERT_TRUE(live.waitUntil([&] {
    kept = keptPushes();
    return kept.size() > keptBefore;
  })) << "the gateway kept no push";
  for (std::size_t sent = keptBefore; sent < kept.size(); ++sent) {
    for (const auto& installation : kept[sent].value("installations", json::array())) {
      EXPECT_NE(installation.value("deviceToken", ""), deviceToken)
          << "the push still reached the signed-out phone";
    }
  }
  EXPECT_FALSE(ana.hasHeard(alert));
}

}  // namespace
}  // namespace qmv::scenes
