// The load's figures stand on these counts: a text shown delivered must be stored once, for the
// person it was written to, and a push heard must be one that a stored text or signature explains.
#include <gtest/gtest.h>

#include "engine/manual_loop.h"
#include "ledger.h"
#include "script.h"
#include "waits.h"

namespace qmv::load {
namespace {

using nlohmann::json;

// Pressed at 1000 and answered at 1040, so a text counted for latency gives 40 ms. Sender 80001
// and receiver 7001 match the defaults of storedAs, so a text and its stored row agree unless a
// test says otherwise.
SentText text(const std::string& body, bool stored, std::size_t receiverPhone = 1) {
  SentText sent;
  sent.text = body;
  sent.senderId = 80001;
  sent.receiverId = 7001;
  sent.senderName = "load.parent.1";
  sent.receiverPhone = receiverPhone;
  sent.pressedAt = 1000;
  sent.answeredAt = 1040;
  sent.reportedStored = stored;
  return sent;
}

json storedAs(const std::string& body, long long sender = 80001, long long receiver = 7001) {
  return {{"text", body}, {"parentSenderID", sender}, {"parentReceiverID", receiver}};
}

TEST(LoadLedgerTest, CountsEachTextAgainstWhatTheBackendStored) {
  Ledger ledger;
  ledger.addText(text("kept once", true));
  ledger.addText(text("never stored", true));
  ledger.addText(text("stored twice", true));
  ledger.addText(text("told not sent", false));
  ledger.addText(text("told not sent yet stored", false));
  ledger.addText(text("for someone else", true));
  SentText hanging = text("no answer", true);
  // Without an answer time the text counts as still sending, even though it is marked as reported
  // stored and no row exists for it; it is neither lost nor timed.
  hanging.answeredAt.reset();
  ledger.addText(hanging);

  const Tally t = ledger.tally({storedAs("kept once"), storedAs("stored twice"),
                                storedAs("stored twice"), storedAs("told not sent yet stored"),
                                storedAs("for someone else", 80001, 7002)});
  EXPECT_EQ(t.sent, 7u);
  EXPECT_EQ(t.lost, 1u) << "only a text shown delivered and not stored is lost";
  EXPECT_EQ(t.duplicated, 1u);
  EXPECT_EQ(t.misdelivered, 1u);
  EXPECT_EQ(t.storedUnreported, 1u);
  EXPECT_EQ(t.reportedNotStored, 2u);
  EXPECT_EQ(t.stillSending, 1u);
  // Four texts were answered and shown delivered: the one kept once, the one never stored, the one
  // stored twice and the one for someone else. The two told not sent and the hanging one add no
  // latency.
  EXPECT_EQ(t.latenciesMs, std::vector<double>(4, 40.0));
}

TEST(LoadLedgerTest, APushHeardWithoutAStoredTextToThatPhoneIsMisdelivered) {
  Ledger ledger;
  SentText shown = text("to phone 1", true, 1);
  shown.pushExpected = true;
  ledger.addText(shown);
  ledger.expectPush(1, newTextAlert("load.parent.1"));
  // Told it did not go out, yet stored: its push may come, and is no fault.
  ledger.addText(text("late answer", false, 1));

  // Phone 1 hears two pushes: one is the expected one, the other is explained by the stored late
  // answer and so counts neither as delivered nor as misdelivered. Nothing was written to phone 2,
  // so its push is misdelivered.
  ledger.heard(1, newTextAlert("load.parent.1"));
  ledger.heard(1, newTextAlert("load.parent.1"));
  ledger.heard(2, newTextAlert("load.parent.1"));
  const Tally t = ledger.tally({storedAs("to phone 1"), storedAs("late answer")});
  EXPECT_EQ(t.pushesExpected, 1u);
  EXPECT_EQ(t.pushesDelivered, 1u);
  EXPECT_EQ(t.misdelivered, 1u) << "the one on phone 2";
}

TEST(LoadLedgerTest, AnExpectedPushNotHeardIsMissingNotMisdelivered) {
  Ledger ledger;
  ledger.expectPush(3, "load.parent.2's signature was sent from Tamsorn Text");
  const Tally t = ledger.tally({});
  EXPECT_EQ(t.pushesExpected, 1u);
  EXPECT_EQ(t.pushesDelivered, 0u);
  EXPECT_EQ(t.misdelivered, 0u);
  ASSERT_EQ(t.notes.size(), 1u);
}

// A coroutine that holds its parameters by reference across its waits, so waits, ready and steps
// must outlive the script. The address of steps serves as the key that forget later takes.
Script waitTwice(Waits& waits, const bool& ready, std::vector<std::string>& steps) {
  steps.push_back(co_await waits.until(
                      &steps, [&ready] { return ready; }, 1000)
                      ? "met"
                      : "bound");
  steps.push_back(co_await waits.until(
                      &steps, [&ready] { return ready; }, 1000)
                      ? "met"
                      : "bound");
}

TEST(LoadWaitsTest, AWaitEndsWhenItsConditionHoldsOrItsBoundHasPassed) {
  engine::ManualLoop loop;
  Waits waits(loop, 10);
  bool ready = false;
  std::vector<std::string> steps;
  Script script = waitTwice(waits, ready, steps);
  loop.advance(500);
  ready = true;
  loop.advance(10);
  EXPECT_EQ(steps, (std::vector<std::string>{"met", "met"}))
      << "the second wait finds its condition held at once";
  EXPECT_TRUE(script.done());

  ready = false;
  Script bounded = waitTwice(waits, ready, steps);
  // The bound of 1000 plus one step of 10 ends the first wait, and the script goes on to its
  // second. Forgetting it there leaves the script suspended, though 2000 more would pass the
  // bound.
  loop.advance(1010);
  EXPECT_EQ(steps.back(), "bound");
  waits.forget(&steps);
  loop.advance(2000);
  EXPECT_FALSE(bounded.done()) << "a forgotten wait resumes nothing";
}

}  // namespace
}  // namespace qmv::load
