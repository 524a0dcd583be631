/*
 * Drives the login screen as a user does and checks what it shows and which requests leave the
 * phone. Each test begins with startWith, which puts a new phone in phone_, so a reference taken
 * from field() or button() dies at the next startWith. Log In sends a kParentList call that stays
 * open until answer or failNetwork replies to the latest one, which lets a test look at the screen
 * in between. Timed steps run on virtual time and move on with advance.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>

#include "engine/events.h"
#include "engine/system.h"
#include "menu_sign_in_fixture.h"

namespace qmv::scenes::testing {
namespace {

using MenuScreen = MenuSignIn;

// All cases run on one phone, so the request log carries over from one to the next. The disabled
// cases stand first for that reason: once "ab"/"bb" has sent a call, sentTo is no longer empty.
TEST_F(MenuScreen, LogInIsEnabledExactlyWhileBothFieldsHoldTwoCharacters) {
  startWith({});
  EXPECT_FALSE(menu().loginEnabled());
  EXPECT_EQ(loginLabel().alpha(), 0.5);
  const struct {
    const char* username;
    const char* password;
    bool enabled;
  } cases[] = {{"a", "bb", false}, {"ab", "b", false}, {"ab", "bb", true}, {"ñá", "12", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.username) + "/" + c.password);
    fill(c.username, c.password);
    EXPECT_EQ(menu().loginEnabled(), c.enabled);
    EXPECT_EQ(loginLabel().alpha(), c.enabled ? 1.0 : 0.5);
    tap(button("solid_button.png"));
    EXPECT_EQ(sentTo(kParentList).empty(), !c.enabled);
  }
}

TEST_F(MenuScreen, PasswordIsCheckedWhileTypingOnceItHoldsMoreThanThreeCharacters) {
  startWith({{"username", "ana.pena"}});
  auto& password = field("password");
  platform().stage().setKeyboardFocus(&password);
  // Three characters lie below the limit for checking while typing. The next letter makes four,
  // and the button comes on without the return key.
  password.typeText("abc");
  EXPECT_FALSE(menu().loginEnabled());
  password.typeText("d");
  EXPECT_TRUE(menu().loginEnabled());
  password.pressReturn();
  EXPECT_EQ(sentTo(kParentList).size(), 1u) << "the return key signs in when enabled";
  EXPECT_EQ(platform().stage().keyboardFocus(), nullptr);
}

TEST_F(MenuScreen, MovingBetweenTheFieldsTakesOneTapAndKeepsWhatIsTyped) {
  startWith({{"username", "ana.pen"}});
  auto& username = field("username");
  auto& password = field("password");
  // Types into whatever holds the keyboard focus, not into the field just tapped, so a tap that
  // only put the keyboard away shows up here. A failing ASSERT_NE leaves just the lambda: it
  // prevents the call through a null pointer, but the test goes on.
  const auto typeWhereTheKeyboardIs = [&](const std::string& text) {
    ASSERT_NE(platform().stage().keyboardFocus(), nullptr) << "typed into nothing: " << text;
    platform().stage().keyboardFocus()->typeText(text);
  };
  tap(password);
  typeWhereTheKeyboardIs("demo");
  tap(username);
  // The name began as "ana.pen", so this one letter completes "ana.pena" and shows that typing
  // appends to the text.
  typeWhereTheKeyboardIs("a");
  tap(password);
  typeWhereTheKeyboardIs("1234");
  EXPECT_EQ(username.text(), "ana.pena");
  EXPECT_EQ(password.text(), "demo1234");
  EXPECT_TRUE(password.hasFocus());
}

TEST_F(MenuScreen, AnotherAttemptShowsNoEmptyErrorBanner) {
  startWith({{"langPreference", "english"}});
  logIn("ana.pena", "wrong");
  answer(kParentList, parentList({parentEntry("ana.pena", 1001, 501, "demo1234")}));
  ASSERT_EQ(errorLine(), "ERROR:\nusername and/or password is invalid");
  EXPECT_TRUE(errorImageShown());
  // This password is wrong as well. The banner must go when the attempt starts, while its call is
  // still open, and not because the attempt succeeded.
  logIn("ana.pena", "demo1235");
  EXPECT_EQ(errorLine(), "");
  EXPECT_FALSE(errorImageShown()) << "a red box without words while the attempt runs";
  answer(kParentList, parentList({parentEntry("ana.pena", 1001, 501, "demo1234")}));
  EXPECT_TRUE(errorImageShown());
}

TEST_F(MenuScreen, TheLineUnderTheFieldsSaysWhyLogInIsNotYetEnabled) {
  startWith({});
  // Each text stands on one line, in the gap between the password field and the button.
  const auto inTheGap = [&] {
    // The bounds are read afresh on each call, because the text changes between calls. y grows
    // downwards: the hint's top may not lie above the password field's bottom, nor its bottom
    // below the button's top.
    const auto hint = screen().hintText().contentBounds();
    const auto& password = field("password");
    EXPECT_GE(hint.y, password.contentBounds().y + password.height()) << screen().hintLine();
    EXPECT_LE(hint.y + hint.height, screen().button("solid_button.png").contentBounds().y)
        << screen().hintLine();
  };
  EXPECT_EQ(screen().hintLine(), "User name: at least 2 characters");
  inTheGap();
  auto& username = field("username");
  auto& password = field("password");
  tap(username);
  username.typeText("v");
  EXPECT_EQ(screen().hintLine(), "User name: at least 2 characters");
  // The field now reads "visit1", so the hint moves on to the next field that is too short.
  username.typeText("isit1");
  EXPECT_EQ(screen().hintLine(), "Password: at least 2 characters");
  inTheGap();
  tap(password);
  password.typeText("vtr");
  // Three characters are not judged while typing: the button waits for the keyboard's Done.
  EXPECT_FALSE(menu().loginEnabled());
  EXPECT_EQ(screen().hintLine(), "Press Done to enable Log In");
  inTheGap();
  // One press does two things: it has the three characters judged, which enables the button, and
  // it signs in. No tap on the button follows.
  password.pressReturn();
  EXPECT_TRUE(menu().loginEnabled());
  EXPECT_EQ(screen().hintLine(), "");
  ASSERT_EQ(sentTo(kParentList).size(), 1u) << "Done signed the visitor in";
  // Only the visitor code travels. The "vtr" typed as password is not part of the body.
  EXPECT_EQ(sentTo(kParentList)[0].body, json({{"visitorCode", "visit1"}}));
}

TEST_F(MenuScreen, UsernameFieldStartsWithTheStoredNameUnlessAVisitorSignedIn) {
  startWith({{"username", "ana.pena"}, {"visitor", false}});
  EXPECT_EQ(field("username").text(), "ana.pena");
  EXPECT_EQ(field("password").text(), "");
  // Showing the login screen clears the notifications once. The counter belongs to this phone and
  // starts again with the next startWith.
  EXPECT_EQ(platform().system().notificationClears(), 1);
  startWith({{"username", "ana.pena"}, {"visitor", true}});
  EXPECT_EQ(field("username").text(), "");
}

// The practice's news and a child's name are for the parent, not for whoever holds the phone: a
// returning parent's broadcasts wait for the sign-in, whose list then runs the check.
TEST_F(MenuScreen, AReturningParentsBroadcastsWaitForTheSignIn) {
  // The false matters: by default startWith marks the broadcast check as done, and then no
  // "Message" request would be due in the first place.
  startWith({{"username", "ana.pena"}, {"parentID", 501}, {"pids", {1001}}}, false);
  EXPECT_EQ(sentOn("Message"), 0u) << "the login screen asked for the broadcasts";
  EXPECT_FALSE(app().lifecycle().calledCheckBroadcastMsgs);
}

TEST_F(MenuScreen, FieldsHideInTheBackgroundAndComeBackOnlyWhileTheScreenIsShown) {
  startWith({});
  EXPECT_NE(sentOn("TherapistFile"), 0u) << "the screen came into view and ran the update check";
  platform().events().emitSystem(engine::SystemEvent::Suspend);
  EXPECT_FALSE(field("username").isVisible());
  EXPECT_FALSE(field("password").isVisible());
  // startWith had set this flag to true. Going to the background resets it, so the next foreground
  // period is due a check of its own.
  EXPECT_FALSE(app().lifecycle().calledCheckBroadcastMsgs);
  platform().events().emitSystem(engine::SystemEvent::Resume);
  EXPECT_TRUE(field("username").isVisible());
  EXPECT_TRUE(field("password").isVisible());

  logIn("ana.pena", "demo1234");
  answer(kParentList, R"({"password":"demo1234","pids":[1001],"parentid":501})");
  // Long enough to pass the delay between an accepted sign-in and the change to Messages.
  advance(3000);
  ASSERT_EQ(scene(), "Messages");
  // The same two events as before, now with Messages in front: Resume must not bring the login
  // fields back over another scene.
  platform().events().emitSystem(engine::SystemEvent::Suspend);
  platform().events().emitSystem(engine::SystemEvent::Resume);
  EXPECT_FALSE(field("username").isVisible());
}

TEST_F(MenuScreen, NotificationsReachTheLoginScreen) {
  // The parent who signed in on an earlier run: before this run's sign-in there is no session,
  // so the installation takes none of her channels.
  startWith({{"username", "ana.pena"}, {"parentID", 501}, {"pids", {1001}}});
  engine::Notification registration;
  registration.kind = engine::Notification::Kind::Registration;
  registration.token = "gateway-token-1";
  platform().events().emitNotification(registration);
  EXPECT_EQ(app().lifecycle().pushToken(), "gateway-token-1");
  const auto installations = backend().sent(qmv::testing::Match::on("_Installation"));
  ASSERT_EQ(installations.size(), 1u);
  EXPECT_EQ(installations[0].body["deviceToken"], "gateway-token-1");
  EXPECT_EQ(installations[0].body["channels"], json::array());

  engine::Notification remote;
  remote.alert = "New message";
  platform().events().emitNotification(remote);
  EXPECT_EQ(scene(), "menu");
  // The start accounts for one of the two clears, so the registration and the message together add
  // just one.
  EXPECT_EQ(platform().system().notificationClears(), 2);
  remote.alert = "Please confirm therapy";
  platform().events().emitNotification(remote);
  EXPECT_EQ(scene(), "menu") << "nobody has signed in on this run: the list waits for the password";
}

TEST_F(MenuScreen, AppsButtonOpensTheMakersStorePage) {
  startWith({});
  tap(button("apps_btn.png"));
  ASSERT_EQ(platform().system().openedUrls().size(), 1u);
  EXPECT_EQ(platform().system().openedUrls()[0], app().settings().stores.iosDeveloper);
}

// Pictures of the screen to look at, in /tmp/qmv-shots; where the banner stands, the red shows
// exactly while there is an error to read.
TEST_F(MenuScreen, Screenshots) {
  const std::filesystem::path shots = "/tmp/qmv-shots";
  std::filesystem::create_directories(shots);
  // Saves the picture and counts the red pixels where the banner stands. The banner's bounds are
  // in stage units and are multiplied by pixelRatio to find them in the picture. Steps of two both
  // ways sample about one pixel in four, so the limit of 200 stands for some 800 red pixels.
  const auto shoot = [&](const std::string& name, bool bannerShown) {
    advance(1);
    const auto file = shots / ("menu-" + name + ".png");
    ASSERT_TRUE(platform().stage().saveScreenshot(file));
    const QImage picture(QString::fromStdString(file.string()));
    const double ratio = platform().profile().pixelRatio;
    const auto banner = screen().errorImage().contentBounds();
    int red = 0;
    for (int y = static_cast<int>(banner.y * ratio); y < (banner.y + banner.height) * ratio;
         y += 2) {
      for (int x = static_cast<int>(banner.x * ratio); x < (banner.x + banner.width) * ratio;
           x += 2) {
        const QColor c = picture.pixelColor(x, y);
        // Adds one when red leads both other channels by more than 60: (200, 139, 100) counts,
        // (200, 140, 100) does not.
        red += c.red() > c.green() + 60 && c.red() > c.blue() + 60;
      }
    }
    EXPECT_EQ(red > 200, bannerShown) << name << ": " << red << " red pixels";
  };
  startWith({{"langPreference", "english"}});
  shoot("empty", false);
  fill("ana.pena", "demo1234");
  shoot("filled", false);
  tap(button("solid_button.png"));
  failNetwork(kParentList);
  shoot("network-error-english", true);
  // The new call is left open for the next picture, which shows the screen between an error and
  // the answer that follows.
  logIn("visit0", "vtr");
  shoot("attempt-after-error", false);
  answer(kParentList, parentList({}));
  shoot("login-error-english", true);

  // A new phone, so the Spanish pictures start without the English error.
  startWith({{"langPreference", "spanish"}});
  logIn("ana.pena", "demo1234");
  failNetwork(kParentList);
  shoot("network-error-spanish", true);
  logIn("visit0", "vtr");
  answer(kParentList, parentList({}));
  shoot("login-error-spanish", true);
}

}  // namespace
}  // namespace qmv::scenes::testing
