/*
 * Checks how events travel from the phone to subscribers, and how requests travel from the app to
 * the shell. Listeners are called in the order they subscribed, and each stays active only as long
 * as its Subscription handle. An exception thrown by a listener or a timer is turned into a
 * message for the error listeners, or is logged if there are none.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/qt/headless_platform.h"
#include "engine_test_assets.h"

namespace qmv::engine {
namespace {

class EventsTest : public ::testing::Test {
 protected:
  testing::TestAssets assets;
  HeadlessPlatform phone{assets.dir()};
  Events& events = phone.events();
  std::vector<std::string> heard;
  // Holding the handles here keeps the listeners active for the whole test. Declared after phone,
  // they are destroyed before it.
  std::vector<Subscription> kept;
};

TEST_F(EventsTest, SubscribersHearEventsInOrderEvenPastOneThatThrows) {
  kept.push_back(events.onSystem([&](SystemEvent) { heard.push_back("menu"); }));
  kept.push_back(events.onSystem([&](SystemEvent) {
    heard.push_back("Messages");
    // The error listener runs right here, before the next subscriber, which is why "error boom"
    // stands between "Messages" and "signature suspend" in the expected list.
    throw std::runtime_error("boom");
  }));
  kept.push_back(events.onSystem([&](SystemEvent e) {
    heard.push_back(e == SystemEvent::Suspend ? "signature suspend" : "signature other");
  }));
  kept.push_back(events.onUnhandledError([&](const std::string& message) {
    heard.push_back("error " + message);
    return true;
  }));
  events.emitSystem(SystemEvent::Suspend);
  EXPECT_EQ(heard,
            (std::vector<std::string>{"menu", "Messages", "error boom", "signature suspend"}));
}

TEST_F(EventsTest, NotificationsCarryTokenAlertAndBadge) {
  kept.push_back(events.onNotification([&](const Notification& n) {
    heard.push_back(n.kind == Notification::Kind::Registration
                        ? "token " + n.token
                        : "alert " + n.alert + " " + std::to_string(n.badge.value_or(-1)));
  }));
  // A registration carries no badge, and the remote notification's 2 is optional too; value_or(-1)
  // would show a lost one as -1.
  events.emitNotification({Notification::Kind::Registration, "abc123", "", {}});
  events.emitNotification({Notification::Kind::Remote, "", "Please confirm therapy", 2});
  EXPECT_EQ(heard, (std::vector<std::string>{"token abc123", "alert Please confirm therapy 2"}));
}

TEST_F(EventsTest, ErrorsEscapingTimersGoToListenersUntilOneHandlesThem) {
  std::vector<std::string> logged;
  // The sink captures a local list, so the previous sink is put back before the test ends.
  const auto previous =
      log::setSink([&](log::Level, const std::string& line) { logged.push_back(line); });
  phone.loop().after(10, [] { throw std::runtime_error("before any listener"); });
  phone.manualLoop().advance(10);
  // No error listener exists yet, so the error goes to the log, once.
  EXPECT_EQ(logged.size(), 1u);

  kept.push_back(events.onUnhandledError([&](const std::string&) {
    heard.push_back("declines");
    // Returning false passes the error on to the next listener; returning true ends the search, so
    // the log stays at one line.
    return false;
  }));
  kept.push_back(events.onUnhandledError([&](const std::string& message) {
    heard.push_back("handles " + message);
    return true;
  }));
  phone.loop().after(10, [] { throw std::runtime_error("late"); });
  phone.manualLoop().advance(10);
  log::setSink(previous);
  EXPECT_EQ(heard, (std::vector<std::string>{"declines", "handles late"}));
  EXPECT_EQ(logged.size(), 1u);
}

TEST_F(EventsTest, AListenerWhoseSubscriptionEndedHearsNothingMoreEvenMidEvent) {
  Subscription second;
  kept.push_back(events.onSystem([&](SystemEvent) {
    heard.push_back("first");
    // The handle is ended while the same event is still being delivered, so "second" must be
    // skipped in this round and not just from the next one on.
    second.reset();
  }));
  second = events.onSystem([&](SystemEvent) { heard.push_back("second"); });
  {
    const Subscription passing = events.onSystem([&](SystemEvent) { heard.push_back("gone"); });
  }
  events.emitSystem(SystemEvent::Resume);
  events.emitSystem(SystemEvent::Resume);
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "first"}));
}

TEST_F(EventsTest, AHandleThatOutlivesItsSourceEndsQuietly) {
  Subscription late;
  {
    testing::TestAssets otherAssets;
    HeadlessPlatform other{otherAssets.dir()};
    // The handle is moved out of the block and outlives the phone it came from, so the reset below
    // has no source left to tell.
    late = other.events().onSystem([](SystemEvent) {});
  }
  late.reset();
}

TEST_F(EventsTest, SystemRequestsAreRecordedAndPassedToTheShell) {
  System& system = phone.system();
  std::vector<std::string> shell;
  // The hooks are given by position: open a link, exit, badge, clear notifications. The calls
  // below come in a different order, so a mixed-up hook would show in the list.
  system.setHooks({[&](const std::string& url) { shell.push_back("open " + url); },
                   [&] { shell.push_back("exit"); },
                   [&](int badge) { shell.push_back("badge " + std::to_string(badge)); },
                   [&] { shell.push_back("clear"); }});
  system.openUrl("https://example.org/app");
  system.setBadge(3);
  system.clearNotifications();
  system.requestExit();
  EXPECT_EQ(shell,
            (std::vector<std::string>{"open https://example.org/app", "badge 3", "clear", "exit"}));
  // The requests are also remembered by System itself, so they can be read back without the hooks.
  EXPECT_EQ(system.openedUrls(), std::vector<std::string>{"https://example.org/app"});
  EXPECT_EQ(system.badge(), 3);
  EXPECT_TRUE(system.exitRequested());
}

}  // namespace
}  // namespace qmv::engine
