/*
 * Follows a sign-in from the Log In tap through the directory's answers to the hand-off to
 * Messages, and checks what each path stores, sends and shows. A test seeds the profile with
 * startWith, calls logIn, feeds the replies through answer or failNetwork, then advances virtual
 * time to the scene change. The order counts: answer replies to the latest call and fails if there
 * is none, and a kTherapist call exists only once the parent list has been answered without a
 * match. profile() returns a copy, so a change to it takes effect only through saveGameData.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/activity_indicator.h"
#include "menu_sign_in_fixture.h"
#include "support/full_disk.h"

namespace qmv::scenes::testing {
namespace {

using qmv::testing::Match;

// Spanish is what the screen speaks when startWith sets no langPreference, so the tests that start
// with {} expect these texts. A test that expects English sets the preference.
const char* const kLoginErrorEs = "ERROR:\nel usuario y/o la contraseña no son válidos";
const char* const kNetworkErrorEs = "ERROR:\nerror de inicio de sesion - error de red";
// Only the inner elements: therapistRecord puts the <therapist> element around them. The password
// stands in <passwd> here, while a parent entry has it in <password>.
const std::string kLucia =
    "<tid>12</tid><firstName>Lucía</firstName><lastName>Ramírez</lastName>"
    "<username>lucia</username><passwd>demo1234</passwd><active>1</active>";

TEST_F(MenuSignIn, ReturningUserCheckedTodayIsLetInWithoutTheDirectory) {
  startWith({{"username", "ana.pena"}, {"password", "demo1234"}, {"parentID", 501}});
  json profileNow = profile();
  // today() reads the phone's virtual clock, so the record can be written only after startWith has
  // made the phone. It still counts, because Log In goes by the profile as stored at that moment.
  profileNow["lastPIDCheck"] = today();
  app().profiles().saveGameData(profileNow);

  logIn("ana.pena", "demo1234");
  EXPECT_TRUE(sentTo(kParentList).empty());
  EXPECT_EQ(sentOn("_Installation"), 1u);
  EXPECT_EQ(sentOn("InstallLog"), 1u);
  EXPECT_TRUE(platform().activity().isOn());
  // Stops one millisecond short of the 1500 ms delay, so the next step of 1 pins the moment of the
  // change.
  advance(1499);
  EXPECT_EQ(scene(), "menu");
  advance(1);
  EXPECT_EQ(scene(), "Messages");
}

TEST_F(MenuSignIn, ReturningUserCheckedOnTheSameDayOfAnEarlierMonthGoesThroughTheDirectory) {
  for (const int monthsBack : {1, 12}) {
    SCOPED_TRACE(monthsBack);
    startWith({{"username", "ana.pena"}, {"password", "demo1234"}, {"parentID", 501}});
    json check = today();
    // Keeps the day and moves only the month or the year. For 1 the month drops by 1 % 12 = 1 and
    // the year by 1 / 12 = 0; for 12 the month drops by 0 and the year by 1. A comparison by day
    // alone, or by day and month, would take one of these records for today's.
    check["month"] = check["month"].get<int>() - monthsBack % 12;
    check["year"] = check["year"].get<int>() - monthsBack / 12;
    json profileNow = profile();
    profileNow["lastPIDCheck"] = check;
    app().profiles().saveGameData(profileNow);

    logIn("ana.pena", "demo1234");
    EXPECT_EQ(sentTo(kParentList).size(), 1u);
    // A user let in without the directory would have reached Messages by now. This one waits for
    // the answer, which the test never gives.
    advance(1500);
    EXPECT_EQ(scene(), "menu");
    EXPECT_EQ(profile()["lastPIDCheck"], check) << "the stored record stays as it was";
  }
}

// The returning user's Log In registers the device before the directory's answer, which then
// takes the same identity: one installation write, one install log and one session a sign-in.
TEST_F(MenuSignIn, AReturningUserWhoGoesThroughTheDirectoryRegistersTheDeviceOnce) {
  // lastPIDCheck keeps its default here, so a matching name and password are not enough to skip
  // the directory.
  startWith({{"username", "ana.pena"}, {"password", "demo1234"}, {"parentID", 501}});
  logIn("ana.pena", "demo1234");
  answer(kParentList, parentList({parentEntry("ana.pena", 1001, 501, "demo1234")}));
  advance(3000);
  EXPECT_EQ(scene(), "Messages");
  EXPECT_EQ(sentOn("_Installation"), 1u);
  EXPECT_EQ(sentOn("InstallLog"), 1u);
  EXPECT_EQ(backend().sent(Match::function(backend::kSignInFunction)).size(), 1u);
}

// A phone whose disk is full cannot remember who signed in: it says so and stays on the login
// screen with the profile it had, instead of opening a list for a user it has not stored.
TEST_F(MenuSignIn, ASignInThePhoneCannotStoreIsToldAndGoesNoFurther) {
  // The answers are held as functions because they have to run later, inside the block where the
  // disk is full. The parent and the therapist store their sign-in after different answers, so
  // both paths are tried.
  struct Case {
    const char* username;
    std::function<void()> answerAll;
  };
  const Case cases[] = {
      {"ana.pena",
       [this] {
         answer(kParentList, parentList({parentEntry("ana.pena", 1001, 501, "demo1234")}));
       }},
      {"lucia",
       [this] {
         answer(kParentList, "{}");
         answer(kTherapist, therapistRecord(kLucia));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.username);
    // The stored name differs from both names typed. With the same name and password, Log In would
    // register the device before any answer, and the count of installations below would not be
    // zero.
    startWith({{"username", "old.user"}, {"password", "old-pass"}, {"langPreference", "english"}});
    logIn(c.username, "demo1234");
    {
      // The disk is full only within this block: after the Log In tap, but through the answers and
      // the timed steps that follow them. It ends before the profile is read back.
      qmv::testing::FullDisk full;
      c.answerAll();
      advance(3000);
    }
    EXPECT_EQ(errorLine(),
              "ERROR:\nthis phone could not save the sign-in: free some space and try again");
    EXPECT_EQ(scene(), "menu");
    EXPECT_FALSE(platform().activity().isOn());
    EXPECT_EQ(profile()["username"], "old.user");
    EXPECT_EQ(profile()["password"], "old-pass");
    EXPECT_EQ(sentOn("_Installation"), 0u) << "nobody to register";
  }
}

TEST_F(MenuSignIn, ParentEntriesCountOnlyForTheWholeUserNameInAnyLetterCase) {
  startWith({});
  logIn("Jose.Nunez", "demo1234");
  // Both jose.nunez entries match the typed "Jose.Nunez", and their pids are gathered in list
  // order past the entry between them. The profile then takes the list's spelling of the name, not
  // the typed one.
  answer(kParentList, parentList({parentEntry("jose.nunez", 1005, 503, "demo1234"),
                                  parentEntry("ana.pena", 1001, 501, "demo1234"),
                                  parentEntry("jose.nunez", 1006, 503, "demo1234")}));
  EXPECT_EQ(profile()["pids"], json({1005, 1006}));
  EXPECT_EQ(profile()["parentID"], 503);
  EXPECT_EQ(profile()["username"], "jose.nunez");
  EXPECT_EQ(profile()["password"], "demo1234");
  EXPECT_EQ(sentOn("BackupVisit"), 1u) << "every answer refreshes the calendar";
  EXPECT_EQ(sentOn("_Installation"), 1u);
  EXPECT_EQ(sentOn("InstallLog"), 1u);
  // With every matching entry accepted, the hand-off comes after 2000 ms.
  advance(1999);
  EXPECT_EQ(scene(), "menu");
  advance(1);
  EXPECT_EQ(scene(), "Messages");

  // "ann" is not "joanne": the entry is not hers, even with the same password.
  startWith({});
  // "ann" occurs inside "joanne", so a search for the typed text anywhere in the name would let
  // her in as parent 509.
  logIn("ann", "demo1234");
  answer(kParentList, parentList({parentEntry("joanne", 1009, 509, "demo1234")}));
  ASSERT_EQ(sentTo(kTherapist).size(), 1u) << "a name the parent list lacks may be a therapist's";
  // An empty record means that no therapist has this name either, and only now is the error shown.
  answer(kTherapist, therapistRecord(""));
  EXPECT_EQ(errorLine(), kLoginErrorEs);
  EXPECT_EQ(profile()["pids"], json::array());
  EXPECT_EQ(profile()["parentID"], 0);
  advance(5000);
  EXPECT_EQ(scene(), "menu");
}

TEST_F(MenuSignIn, RightThenWrongPasswordEntersButWrongThenRightDoesNot) {
  startWith({});
  logIn("jose.nunez", "demo1234");
  // Entries are judged one after the other. 1005 matches; 1006 has another password, so its pid is
  // left out, but the sign-in stands.
  answer(kParentList, parentList({parentEntry("jose.nunez", 1005, 503, "demo1234"),
                                  parentEntry("jose.nunez", 1006, 503, "viejo123")}));
  EXPECT_EQ(errorLine(), "") << "a matched password turns later errors into the hand-off";
  EXPECT_EQ(profile()["pids"], json({1005}));
  advance(1499);
  EXPECT_EQ(scene(), "menu");
  advance(1);
  EXPECT_EQ(scene(), "Messages");

  startWith({});
  logIn("jose.nunez", "demo1234");
  // The same two passwords the other way round. The first mismatch ends the attempt, and nothing
  // of the second entry reaches the profile.
  answer(kParentList, parentList({parentEntry("jose.nunez", 1005, 503, "viejo123"),
                                  parentEntry("jose.nunez", 1006, 503, "demo1234")}));
  EXPECT_EQ(errorLine(), kLoginErrorEs);
  EXPECT_TRUE(errorImageShown());
  EXPECT_EQ(field("password").text(), "") << "the error empties it, so the second entry fails";
  EXPECT_EQ(profile()["pids"], json::array());
  EXPECT_EQ(profile()["parentID"], 0);
  EXPECT_EQ(profile()["password"], "");
  EXPECT_FALSE(platform().activity().isOn());
  EXPECT_EQ(sentOn("_Installation"), 0u);
  // Far beyond every hand-off delay in these tests, so a change of scene still pending from the
  // failed attempt would show.
  advance(5000);
  EXPECT_EQ(scene(), "menu");
}

TEST_F(MenuSignIn, TherapistIsFoundByTheSecondRequest) {
  const struct {
    const char* name;
    std::string firstAnswer;
    std::string record;
    long long therapistId;
    std::string shownName;
  } cases[] = {
      {"after the parent list", parentList({parentEntry("ana.pena", 1001, 501, "demo1234")}),
       kLucia, 12, "Lucía"},
      {"after an empty account record", "{}", kLucia, 12, "Lucía"},
      // The first "tid>" ends "parentid>": that number is the therapist's id.
      {"parentid read as tid", "{}", "<parentid>7</parentid><tid>12</tid><passwd>demo1234</passwd>",
       7, "lucia"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The profile starts with a parent's ids so that the checks below can show a therapist's
    // sign-in clearing them.
    startWith({{"parentID", 501}, {"pids", {1001}}});
    logIn("lucia", "demo1234");
    answer(kParentList, c.firstAnswer);
    ASSERT_EQ(sentTo(kTherapist).size(), 1u);
    EXPECT_EQ(sentTo(kTherapist)[0].body, json({{"username", "lucia"}, {"password", "demo1234"}}));
    answer(kTherapist, therapistRecord(c.record));
    const json signedIn = profile();
    EXPECT_EQ(signedIn["therapistID"], c.therapistId);
    // The record's first name if it has one. The third case has none, so the typed user name is
    // shown instead.
    EXPECT_EQ(signedIn["name"], c.shownName);
    EXPECT_EQ(signedIn["username"], "lucia");
    EXPECT_EQ(signedIn["password"], "demo1234");
    EXPECT_EQ(signedIn["parentID"], 0);
    EXPECT_EQ(signedIn["pids"], json::array());
    EXPECT_EQ(signedIn["lastPIDCheck"]["day"], today()["day"]);
    EXPECT_EQ(sentOn("InstallLog"), 1u);
    // The parent list's answer and the therapist's answer each ask for the calendar, which makes
    // two.
    EXPECT_EQ(sentOn("BackupVisit"), 2u) << "one refresh per answer";
    advance(499);
    EXPECT_EQ(scene(), "menu");
    advance(1);
    EXPECT_EQ(scene(), "Messages");
  }

  // The record is found but holds demo1234, not the password typed, so nothing of it is stored.
  startWith({});
  logIn("lucia", "wrong-pw");
  answer(kParentList, "{}");
  answer(kTherapist, therapistRecord(kLucia));
  EXPECT_EQ(errorLine(), kLoginErrorEs);
  EXPECT_EQ(profile()["therapistID"], 0);
  // A wrong password takes only the password: the name typed stays for the next try.
  EXPECT_EQ(field("username").text(), "lucia");
  EXPECT_EQ(field("password").text(), "");
}

TEST_F(MenuSignIn, AccountRecordInJsonFormSignsTheParentIn) {
  startWith({});
  logIn("ana.pena", "demo1234");
  // Here parentid is a quoted string, yet the profile must hold the number 501. The record has no
  // name of its own, so the user name serves as the name.
  answer(kParentList, R"({"password":"demo1234","pids":[1001],"parentid":"501"})");
  const json signedIn = profile();
  EXPECT_EQ(signedIn["parentID"], 501);
  EXPECT_EQ(signedIn["pids"], json({1001}));
  EXPECT_EQ(signedIn["therapistID"], 0);
  EXPECT_EQ(signedIn["name"], "ana.pena");
  EXPECT_EQ(signedIn["username"], "ana.pena");
  EXPECT_EQ(signedIn["password"], "demo1234");
  EXPECT_EQ(signedIn["lastPIDCheck"]["year"], today()["year"]);
  EXPECT_EQ(sentOn("_Installation"), 1u);
  EXPECT_EQ(sentOn("InstallLog"), 1u);
  // A matching account record settles the sign-in, so the second request is not made.
  EXPECT_TRUE(sentTo(kTherapist).empty());
  advance(500);
  EXPECT_EQ(scene(), "Messages");
}

TEST_F(MenuSignIn, VisitorCodeValidTodayStandsForTheParentsPassword) {
  // The access code may be typed in either field; the other one holds the visitor code.
  for (const auto& [username, password] :
       {std::pair{"visit1", "vtr"}, std::pair{"vtr", "visit1"}}) {
    SCOPED_TRACE(username);
    startWith({{"username", "old.user"}, {"password", "secret99"}});
    // Set after startWith, which brings a new backend, and before answer, which works on a copy of
    // this directory with the list added.
    backend().directory.visitorCodes["visit1"] = "ana.pena";
    logIn(username, password);
    // Only the backend reads the visitor codes.
    EXPECT_EQ(sentOn("VisitorCode"), 0u);
    ASSERT_EQ(sentTo(kParentList).size(), 1u);
    EXPECT_EQ(sentTo(kParentList)[0].body, json({{"visitorCode", "visit1"}}));
    // Already set before the directory has answered: Log In itself marks the profile as a
    // visitor's.
    EXPECT_TRUE(profile()["visitor"]);
    answer(kParentList, parentList({parentEntry("ana.pena", 1001, 501, "demo1234"),
                                    parentEntry("jose.nunez", 1005, 503, "demo1234")}));
    const json signedIn = profile();
    EXPECT_TRUE(signedIn["visitor"]);
    EXPECT_EQ(signedIn["username"], "ana.pena");
    // The list also holds jose.nunez, but the code stands for ana.pena, so only her pid arrives.
    EXPECT_EQ(signedIn["pids"], json({1001}));
    EXPECT_EQ(signedIn["parentID"], 501);
    EXPECT_EQ(signedIn["password"], "secret99") << "the stored password stays untouched";
    const auto sessions = backend().sent(Match::function(backend::kSignInFunction));
    ASSERT_EQ(sessions.size(), 1u);
    // The session too is opened with the code, so the parent's password is never needed on the
    // visitor's phone.
    EXPECT_EQ(sessions[0].body, json({{"visitorCode", "visit1"}}));
    EXPECT_EQ(sentOn("VisitorInstallLog"), 1u);
    EXPECT_EQ(sentOn("InstallLog"), 0u);
    advance(2000);
    EXPECT_EQ(scene(), "Messages");
  }
}

TEST_F(MenuSignIn, VisitorCodeThatStandsForNobodyIsRefusedAndTheProfileStaysAVisitors) {
  startWith({{"username", "old.user"}});
  // The test gives the backend no parent for "visit0", so the full list in the answer is of no use
  // to this visitor.
  logIn("visit0", "vtr");
  answer(kParentList, parentList({parentEntry("ana.pena", 1001, 501, "demo1234")}));
  EXPECT_EQ(errorLine(), kLoginErrorEs);
  EXPECT_EQ(field("username").text(), "visit0") << "what was typed stays";
  EXPECT_EQ(field("password").text(), "");
  // The mark made at Log In is not taken back by the refusal. A profile marked this way leaves the
  // user name field empty at the next start.
  EXPECT_TRUE(profile()["visitor"]);
  EXPECT_EQ(profile()["pids"], json::array());
  EXPECT_EQ(sentTo(kParentList).size(), 1u);
  EXPECT_TRUE(sentTo(kTherapist).empty()) << "a visitor code is never a therapist's";
  EXPECT_EQ(sentOn("_Installation"), 0u);
  EXPECT_FALSE(platform().activity().isOn());
}

// What the phone asks for right after a sign-in (the installation, the install log, the
// calendar) needs the session that the sign-in opens: it waits for it and goes with it.
TEST_F(MenuSignIn, RequestsAfterASignInWaitForItsSessionAndCarryIt) {
  startWith({});
  // Goes through the screen driver, because the fixture's logIn would also serve the session call
  // that this test has to hold back.
  screen().logIn("jose.nunez", "demo1234");
  const auto list = sentTo(kParentList);
  ASSERT_EQ(list.size(), 1u);
  // Replies by hand for the same reason: answer() ends with openSession(), and the requests that
  // wait would be gone before they could be looked at.
  backend().respond(
      list[0].id, qmv::testing::FakeBackend::directoryReply(
                      {.parentList = parentList({parentEntry("jose.nunez", 1005, 503, "demo1234")}),
                       .therapists = {},
                       .therapistList = "<therapists></therapists>",
                       .visitorCodes = {}},
                      kParentList, list[0].body));
  const auto sessions = backend().open(Match::function(backend::kSignInFunction));
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].body, json({{"username", "jose.nunez"}, {"password", "demo1234"}}));
  for (const char* cls : {"_Installation", "InstallLog", "BackupVisit"}) {
    EXPECT_EQ(sentOn(cls), 0u) << cls << " went out before the session";
  }

  openSession();
  for (const char* cls : {"_Installation", "InstallLog", "BackupVisit"}) {
    const auto sent = backend().sent(Match::on(cls));
    ASSERT_FALSE(sent.empty()) << cls;
    for (const auto& request : sent) {
      // The headers are found only on the raw HTTP request, which shares its id with the backend's
      // request.
      const auto& raw = *std::find_if(http().requests().begin(), http().requests().end(),
                                      [&](const auto& one) { return one.id == request.id; });
      EXPECT_EQ(qmv::testing::FakeHttp::header(raw.request, "X-Parse-Session-Token"),
                "r:fake-session")
          << cls;
    }
  }
  // Both names come from parentID 503, the second with "ios" added, as the test phone is an ios
  // device. Without a session the list would be empty.
  EXPECT_EQ(backend().sent(Match::on("_Installation"))[0].body["channels"],
            json({"parent503", "parent503ios"}));
}

TEST_F(MenuSignIn, FailureAnswerLetsInWithTheStoredPasswordOnly) {
  const struct {
    const char* name;
    const char* directoryText;  // null: the backend gives no answer at all
  } failures[] = {{"network", nullptr},
                  {"sign-in marker", "eeeeeee"},
                  {"refused key", "Access denied: missing or wrong apiKey"}};
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    // Gives the case's failure to the open call. The two texts do arrive as answers, but they must
    // have the same effect as no answer at all.
    const auto failDirectory = [&] {
      if (!failure.directoryText) {
        failNetwork(kParentList);
      } else {
        answer(kParentList, failure.directoryText);
      }
    };
    // Another letter case is no returning user, so no installation step runs on the way.
    startWith({{"username", "ana.pena"}, {"password", "demo1234"}});
    logIn("Ana.Pena", "demo1234");
    failDirectory();
    // No advance comes before this check: with a matching stored password the hand-off after a
    // failure is immediate.
    EXPECT_EQ(scene(), "Messages");
    EXPECT_EQ(sentOn("_Installation"), 0u);
    EXPECT_EQ(sentOn("InstallLog") + sentOn("VisitorInstallLog"), 0u);
    EXPECT_EQ(sentOn("BackupVisit"), 1u);

    // With nothing stored there is no password to fall back on, so the same failures end in the
    // network error.
    startWith({});
    logIn("ana.pena", "demo1234");
    failDirectory();
    EXPECT_EQ(scene(), "menu");
    EXPECT_EQ(errorLine(), kNetworkErrorEs);
    EXPECT_EQ(field("password").text(), "demo1234") << "a network error keeps what was typed";
    EXPECT_FALSE(platform().activity().isOn());
  }
}

TEST_F(MenuSignIn, ErrorLineFollowsTheLanguagePreference) {
  const struct {
    const char* preference;
    std::string network, login;
  } cases[] = {
      {"english", "ERROR:\nlogin failed - network error",
       "ERROR:\nusername and/or password is invalid"},
      {"spanish", kNetworkErrorEs, kLoginErrorEs},
      {"", kNetworkErrorEs, kLoginErrorEs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preference);
    startWith({{"langPreference", c.preference}});
    logIn("ana.pena", "demo1234");
    failNetwork(kParentList);
    EXPECT_EQ(errorLine(), c.network);
    // A visitor code is refused on the parent list alone. An ordinary name missing from the list
    // would lead to a therapist request first, and the error would not show after one answer.
    logIn("visit0", "vtr");
    EXPECT_EQ(errorLine(), "") << "Log In empties the line";
    answer(kParentList, parentList({}));
    EXPECT_EQ(errorLine(), c.login);
  }
}

TEST_F(MenuSignIn, RecheckOnResumeJudgesTheParentListByTheStoredPassword) {
  startWith({});
  logIn("jose.nunez", "demo1234");
  answer(kParentList, parentList({parentEntry("jose.nunez", 1005, 503, "demo1234")}));
  advance(3000);
  ASSERT_EQ(scene(), "Messages");
  // With the field empty, a recheck that read the screen would compare the list with an empty
  // password and turn the user away.
  ASSERT_EQ(field("password").text(), "") << "hiding the screen empties the password field";

  app().lifecycle().recheckDirectory();
  ASSERT_EQ(sentTo(kParentList).size(), 2u);
  EXPECT_EQ(sentTo(kParentList)[1].body,
            json({{"username", "jose.nunez"}, {"password", "demo1234"}}))
      << "the stored password is the one checked";
  // The list has gained 1007 since the sign-in. The new pids replace the stored ones, so 1005 is
  // not held twice.
  answer(kParentList, parentList({parentEntry("jose.nunez", 1005, 503, "demo1234"),
                                  parentEntry("jose.nunez", 1007, 503, "demo1234")}));
  EXPECT_EQ(profile()["pids"], json({1005, 1007}));
  EXPECT_EQ(profile()["password"], "demo1234");
  // Time for any hand-off that the recheck may have started; the user must still be on Messages
  // afterwards.
  advance(3000);
  EXPECT_EQ(scene(), "Messages");
}

}  // namespace
}  // namespace qmv::scenes::testing
