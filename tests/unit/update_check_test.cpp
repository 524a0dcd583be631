/*
 * Checks what follows when the app asks for the latest messenger version: a newer number opens an
 * update alert, and otherwise a user without a preferred language is asked for one, which is then
 * copied to the patient records. The tests start a check on a MessagesTestPhone, answer the
 * TherapistFile query by hand and read the alerts and the sent requests. Time is moved with
 * phone.advance, which drives the one-second exit delay and the one-minute life of an answer.
 */
#include "app/update_check.h"

#include <gtest/gtest.h>

#include "messages_test_phone.h"

namespace qmv::app {
namespace {

using nlohmann::json;
using qmv::testing::Match;

const Match kVersionQuery = Match::query("TherapistFile", {{"ID", 0}});

class UpdateCheckTest : public ::testing::Test {
 protected:
  // Starts a check and answers its query with a single record. It needs a check that really asks:
  // within a minute of an earlier answer the kept one is used and no new query goes out.
  void answerVersion(const json& latest) {
    phone.app->updateCheck().queryForLatestUpdate();
    phone.answerResults(kVersionQuery,
                        json::array({{{"ID", 0}, {"latestMessengerUpdate", latest}}}));
  }
  qmv::testing::MessagesTestPhone phone;
};

TEST_F(UpdateCheckTest, VersionVersusRunningOneDecidesBetweenUpdateAlertAndLanguage) {
  const struct {
    json latest;
    bool updateRequired;
    const char* title;
  } cases[] = {
      {1.56, false, nullptr},        {"1.56", false, nullptr},      {1.1, false, nullptr},
      {1.57, true, "Version #1.57"}, {"1.6", true, "Version #1.6"}, {2, true, "Version #2"},
  };
  for (const auto& c : cases) {
    // A new phone for each case, since a kept answer and an open alert would carry over into the
    // next one.
    qmv::testing::MessagesTestPhone fresh;
    fresh.app->updateCheck().queryForLatestUpdate();
    fresh.answerResults(kVersionQuery,
                        json::array({{{"ID", 0}, {"latestMessengerUpdate", c.latest}}}));
    ASSERT_TRUE(fresh.app->latestUpdate.has_value());
    const auto open = fresh.alerts();
    ASSERT_EQ(open.size(), 1u) << c.latest.dump();
    if (c.updateRequired) {
      EXPECT_EQ(open[0].title, c.title);
      EXPECT_EQ(open[0].buttons, std::vector<std::string>{"OK"});
    } else {
      EXPECT_EQ(open[0].title, "Language/Idioma") << c.latest.dump();
    }
  }
}

// An empty preference gets the English title and a message in both languages, one per line.
TEST_F(UpdateCheckTest, UpdateAlertSpeaksThePreferredLanguage) {
  const struct {
    const char* lang;
    const char* title;
    const char* message;
  } cases[] = {
      {"spanish", "Versión #1.57", "Actualización requerida"},
      {"english", "Version #1.57", "Update required"},
      {"", "Version #1.57", "Update required\nActualización requerida"},
  };
  for (const auto& c : cases) {
    qmv::testing::MessagesTestPhone fresh;
    fresh.setProfile({{"langPreference", c.lang}});
    fresh.app->updateCheck().queryForLatestUpdate();
    fresh.answerResults(kVersionQuery, json::array({{{"ID", 0}, {"latestMessengerUpdate", 1.57}}}));
    ASSERT_EQ(fresh.alerts().size(), 1u);
    EXPECT_EQ(fresh.alerts()[0].title, c.title);
    EXPECT_EQ(fresh.alerts()[0].message, c.message);
  }
}

TEST_F(UpdateCheckTest, AcceptingOpensTheStoreAndEndsTheAppOneSecondLater) {
  answerVersion(1.57);
  auto& system = phone.platform->system();
  phone.platform->alerts().press(phone.alerts()[0].id, 0);
  EXPECT_EQ(system.openedUrls(), std::vector<std::string>{"https://store.test/ios/qmv"});
  // 999 ms and then 1 ms put the exit at exactly 1000 ms after the press.
  phone.advance(999);
  EXPECT_FALSE(system.exitRequested());
  phone.advance(1);
  EXPECT_TRUE(system.exitRequested());
}

TEST_F(UpdateCheckTest, DismissedUpdateAlertDoesNothingAndComesBackOnTheNextCheck) {
  answerVersion(1.57);
  phone.platform->alerts().cancel(phone.alerts()[0].id);
  // Two seconds go past the delay after which an accepted alert would have ended the app.
  phone.advance(2000);
  EXPECT_TRUE(phone.platform->system().openedUrls().empty());
  EXPECT_FALSE(phone.platform->system().exitRequested());
  phone.app->updateCheck().queryForLatestUpdate();
  EXPECT_EQ(phone.alerts().size(), 1u) << "from the answer kept";
  phone.app->updateCheck().queryForLatestUpdate();  // another screen's check while it is open
  EXPECT_EQ(phone.alerts().size(), 1u);
}

TEST_F(UpdateCheckTest, AnAnswerIsKeptForAMinuteThenAskedAgain) {
  answerVersion(1.56);
  phone.platform->alerts().press(phone.alerts()[0].id, 0);  // English
  phone.platform->alerts().press(phone.alerts()[0].id, 0);  // the text size that follows: 100 %
  const auto asked = [this] { return phone.countSent(kVersionQuery); };
  // The answer is 59 s old here and still used; one more second makes it 60 s old, and the next
  // check asks again.
  phone.advance(59 * 1000);
  phone.app->updateCheck().queryForLatestUpdate();
  EXPECT_EQ(asked(), 1u) << "the list and the conversation of one text ask once";
  phone.advance(1000);
  phone.app->updateCheck().queryForLatestUpdate();
  EXPECT_EQ(asked(), 2u);
  phone.answerResults(kVersionQuery, json::array({{{"ID", 0}, {"latestMessengerUpdate", 1.57}}}));
  ASSERT_EQ(phone.alerts().size(), 1u);
  EXPECT_EQ(phone.alerts()[0].title, "Version #1.57") << "a new version shows within the minute";
}

// The three replies in turn are a failure, an empty result and a text that is no number. The
// checks at the end cover them together: latestUpdate is still unset and no alert has opened.
TEST_F(UpdateCheckTest, NoAnswerNoRecordOrNoNumberChangesNothing) {
  auto& check = phone.app->updateCheck();
  check.queryForLatestUpdate();
  phone.fail(kVersionQuery);
  check.queryForLatestUpdate();
  phone.answerResults(kVersionQuery, json::array());
  check.queryForLatestUpdate();
  phone.answerResults(kVersionQuery, json::array({{{"ID", 0}, {"latestMessengerUpdate", "soon"}}}));
  EXPECT_FALSE(phone.app->latestUpdate.has_value());
  EXPECT_TRUE(phone.alerts().empty());
}

TEST_F(UpdateCheckTest, ChosenLanguageIsSavedAndCopiedToEveryPatientThatHasARecord) {
  phone.setProfile({{"parentID", 502}, {"pids", {1002, 1003, 1004}}});
  answerVersion(1.56);
  ASSERT_EQ(phone.alerts().size(), 1u);
  EXPECT_EQ(phone.alerts()[0].message, "Preferred language?\n¿Idioma preferido?");
  EXPECT_EQ(phone.alerts()[0].buttons, (std::vector<std::string>{"English", "Español"}));
  phone.platform->alerts().press(phone.alerts()[0].id, 1);
  EXPECT_EQ(phone.profile()["langPreference"], "spanish");

  // Each of the three pids gets its own query: 1002 has a record without a preference, 1003 has no
  // record and is passed over, and 1004 holds english, which the choice replaces. That makes two
  // updates.
  phone.answerResults(Match::query("PatientFile", {{"ID", 1002}}),
                      json::array({{{"objectId", "p1002"}, {"ID", 1002}}}));
  phone.answerResults(Match::query("PatientFile", {{"ID", 1003}}), json::array());
  phone.answerResults(
      Match::query("PatientFile", {{"ID", 1004}}),
      json::array({{{"objectId", "p1004"}, {"ID", 1004}, {"langPreference", "english"}}}));
  const json spanish = {{"langPreference", "spanish"}, {"onUpdate", 1.56}};
  EXPECT_EQ(phone.countSent(Match::update("PatientFile", "p1002", spanish)), 1u);
  EXPECT_EQ(phone.countSent(Match::update("PatientFile", "p1004", spanish)), 1u);
  EXPECT_EQ(phone.countSent(Match::update()), 2u);

  // The copy runs once per run: a later check with the preference set starts no second chain.
  phone.advance(60 * 1000);
  answerVersion(1.56);
  EXPECT_EQ(phone.countSent(Match::query("PatientFile")), 3u);
}

// With a preference set no language alert opens, but the copy to the patients still starts; the
// record of 1001 holds the same value, so nothing is written.
TEST_F(UpdateCheckTest, RecordThatHoldsThePreferenceAlreadyIsNotWritten) {
  phone.setProfile({{"parentID", 501}, {"pids", {1001}}, {"langPreference", "spanish"}});
  answerVersion(1.56);
  EXPECT_TRUE(phone.alerts().empty());
  phone.answerResults(Match::query("PatientFile", {{"ID", 1001}}),
                      json::array({{{"objectId", "p1001"}, {"langPreference", "spanish"}}}));
  EXPECT_EQ(phone.countSent(Match::update()), 0u);
}

TEST_F(UpdateCheckTest, TherapistWithoutPatientsKeepsTheChoiceInTheProfileOnly) {
  phone.setProfile({{"therapistID", 12}});
  answerVersion(1.56);
  phone.platform->alerts().press(phone.alerts()[0].id, 0);
  EXPECT_EQ(phone.profile()["langPreference"], "english");
  EXPECT_EQ(phone.countSent(Match::on("PatientFile")), 0u);
}

TEST(VersionTextTest, WritesNoTrailingZeros) {
  EXPECT_EQ(versionText(1.6), "1.6");
  EXPECT_EQ(versionText(1.57), "1.57");
  EXPECT_EQ(versionText(2), "2");
  // 1.100 is the same double as 1.1, so the text cannot tell them apart.
  EXPECT_EQ(versionText(1.100), "1.1");
}

}  // namespace
}  // namespace qmv::app
