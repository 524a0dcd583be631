// The position the signature needs: the phone's source, the simulator's stand-ins for it, and
// the alert when none comes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/desktop/desktop_location.h"
#include "engine/given_location.h"
#include "engine/manual_loop.h"
#include "scenes/signature/location_alert.h"

namespace qmv {
namespace {

using Strings = std::vector<std::string>;

TEST(GivenLocationTest, ReportsItsPositionAfterEveryStartAndNeverInsideIt) {
  engine::ManualLoop loop;
  engine::LocationReport here;
  here.latitude = 41.878113;
  here.longitude = -87.629799;
  engine::GivenLocation given(loop, here);
  std::vector<engine::LocationReport> heard;
  given.start([&](const engine::LocationReport& r) { heard.push_back(r); });
  // start() only puts the report on the loop, so a caller can finish its own setup before the
  // callback runs. runDue() then delivers it.
  EXPECT_TRUE(heard.empty());
  loop.runDue();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].latitude, 41.878113);

  given.start([&](const engine::LocationReport& r) { heard.push_back(r); });
  // Stops before the loop gets a turn, so the report that start() had scheduled must be dropped;
  // the count stays at the one from the first start.
  given.stop();
  loop.advance(1000);
  EXPECT_EQ(heard.size(), 1u) << "a stopped source reports nothing";

  // Without a position the source stays silent: even a minute later there is neither a reading nor
  // an error report.
  engine::GivenLocation none(loop, std::nullopt);
  none.start([&](const engine::LocationReport& r) { heard.push_back(r); });
  loop.advance(60'000);
  EXPECT_EQ(heard.size(), 1u);
}

// `given` tells whether the flag appears at all, not whether its value could be read. A row
// without latitude expects no report.
struct FlagCase {
  Strings arguments;
  bool given;
  std::optional<double> latitude;
  std::optional<double> longitude;
};

TEST(PositionFlagTest, ReadsLatitudeAndLongitudeOrSaysWhatIsWrong) {
  // The value may follow as its own argument or after an equals sign, and other arguments are
  // passed over. A missing value, a single number, words, a latitude beyond 90 and trailing
  // characters as in "-87.6x" all count as given but unreadable.
  const std::vector<FlagCase> cases = {
      {{"--position", "41.878113,-87.629799"}, true, 41.878113, -87.629799},
      {{"--other", "--position=-33.5,151"}, true, -33.5, 151},
      {{}, false, std::nullopt, std::nullopt},
      {{"--position"}, true, std::nullopt, std::nullopt},
      {{"--position", "41.8"}, true, std::nullopt, std::nullopt},
      {{"--position", "north,west"}, true, std::nullopt, std::nullopt},
      {{"--position", "91,0"}, true, std::nullopt, std::nullopt},
      {{"--position", "41.8,-87.6x"}, true, std::nullopt, std::nullopt},
  };
  for (const FlagCase& c : cases) {
    const engine::PositionFlag flag = engine::parsePositionFlag(c.arguments);
    const std::string what = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(flag.given, c.given) << what;
    EXPECT_EQ(flag.report.has_value(), c.latitude.has_value()) << what;
    // The error must be empty when the flag is absent or was read, and filled otherwise. For
    // "91,0" the flag is given without a latitude, so the right side is false and a message is
    // required.
    EXPECT_EQ(flag.error.empty(), !c.given || c.latitude.has_value()) << what;
    // Guards the dereference; whether a report should exist was already compared above.
    if (flag.report) {
      EXPECT_EQ(flag.report->latitude, c.latitude) << what;
      EXPECT_EQ(flag.report->longitude, c.longitude) << what;
    }
  }
}

// `lang` is the stored preference text, turned into a language by languageOf(). An `error` of
// nullopt means that no error line is added to the message.
struct AlertCase {
  const char* platform;
  const char* lang;
  std::optional<std::string> error;
  const char* title;
  const char* message;
  Strings buttons;
};

TEST(LocationAlertTest, SpeaksThePlatformAndTheLanguage) {
  // The error, if there is one, is the last line of the message. Both "" and "both" give the
  // English text followed by the Spanish one, under the English title. On iOS an error makes the
  // settings button "Settings/Ajustes" in each language; without one it follows the language. The
  // cancel button is never in two languages, and Android has only OK.
  const std::vector<AlertCase> cases = {
      {"ios",
       "spanish",
       "E1",
       "Servicios de Ubicación",
       "Servicios de ubicación están obligados a firmar\nE1",
       {"Settings/Ajustes", "Cancelar"}},
      {"ios",
       "english",
       "E1",
       "Location Services",
       "Location services are required to sign\nE1",
       {"Settings/Ajustes", "Cancel"}},
      {"ios",
       "",
       "E1",
       "Location Services",
       "Location services are required to sign\nServicios de ubicación están obligados a "
       "firmar\nE1",
       {"Settings/Ajustes", "Cancel"}},
      {"ios",
       "spanish",
       std::nullopt,
       "Servicios de Ubicación",
       "Servicios de ubicación están obligados a firmar",
       {"Ajustes", "Cancelar"}},
      {"ios",
       "english",
       std::nullopt,
       "Location Services",
       "Location services are required to sign",
       {"Settings", "Cancel"}},
      {"ios",
       "both",
       std::nullopt,
       "Location Services",
       "Location services are required to sign\nServicios de ubicación están obligados a firmar",
       {"Settings/Ajustes", "Cancel"}},
      {"android",
       "spanish",
       "E1",
       "Servicios de Ubicación",
       "Por favor habilite 'Ubicación' en Ajustes\nE1",
       {"OK"}},
      {"android",
       "english",
       std::nullopt,
       "Location Services",
       "Please enable 'Location' in Settings",
       {"OK"}},
      {"android",
       "",
       std::nullopt,
       "Location Services",
       "Please enable 'Location' in Settings\nPor favor habilite 'Ubicación' en Ajustes",
       {"OK"}},
  };
  for (const AlertCase& c : cases) {
    const auto alert =
        scenes::signature::locationAlert(c.platform, core::languageOf(c.lang), c.error);
    // Names the failing row, for example "ios/spanish/E1", with "-" for a row without an error.
    const std::string what = std::string(c.platform) + "/" + c.lang + "/" + c.error.value_or("-");
    EXPECT_EQ(alert.title, c.title) << what;
    EXPECT_EQ(alert.message, c.message) << what;
    EXPECT_EQ(alert.buttons, c.buttons) << what;
    // Only the iOS alert has an address for its first button to open; on Android that button is OK
    // and carries none.
    EXPECT_EQ(alert.firstButtonUrl.has_value(), std::string(c.platform) == "ios") << what;
  }
}

}  // namespace
}  // namespace qmv
