// The load's figures stand on these counts: a text shown delivered must be stored once, for the
// person it was written to, and a push heard must be one that a stored text or signature explains.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "capacity.h"
#include "engine/manual_loop.h"
#include "ledger.h"
#include "request_log.h"
#include "roster.h"
#include "script.h"
#include "waits.h"

namespace qmv::load {
namespace {

using nlohmann::json;

// The defaults give a text answered after 1040 - 1000 = 40 ms. stored is what the phone was told,
// not what the backend holds; the tests state that separately through storedAs.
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

// The default sender and receiver match those of text(), so a record pairs with a sent text by its
// body unless a test changes the receiver.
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
  // Without an answer time the text is still being sent. It is then neither lost nor timed,
  // although reportedStored is true and nothing was stored.
  hanging.answeredAt.reset();
  ledger.addText(hanging);

  const Tally t = ledger.tally({storedAs("kept once"), storedAs("stored twice"),
                                storedAs("stored twice"), storedAs("told not sent yet stored"),
                                storedAs("for someone else", 80001, 7002)});
  EXPECT_EQ(t.sent, 7u);
  EXPECT_EQ(t.lost, 1u) << "only a text shown delivered and not stored is lost";
  EXPECT_EQ(t.duplicated, 1u);
  // "for someone else" was stored for 7002 instead of 7001. It counts here and not as lost as
  // well.
  EXPECT_EQ(t.misdelivered, 1u);
  EXPECT_EQ(t.storedUnreported, 1u);
  // Both texts told not sent count, including the one that was stored after all and is also in
  // storedUnreported.
  EXPECT_EQ(t.reportedNotStored, 2u);
  EXPECT_EQ(t.stillSending, 1u);
  // Of seven texts, the two told not sent and the one without an answer give no latency, which
  // leaves four.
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

  // The first push on phone 1 meets the expected one. The second is explained by "late answer",
  // which is stored for the same phone, so it adds neither a delivery nor a misdelivery.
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
  // A missing push shows as the gap between expected and delivered, and leaves one note for the
  // reader of the report.
  ASSERT_EQ(t.notes.size(), 1u);
}

TEST(LoadLedgerTest, FaultsAreCountedByTheStepTheTextArrivedIn) {
  Ledger ledger;
  SentText first = text("lost in step 0", true);
  first.step = 0;
  ledger.addText(first);
  SentText second = text("twice in step 2", true);
  second.step = 2;
  // Time spent queued is added to the time until the answer: 60 + 40 = 100 ms.
  second.queuedMs = 60;
  ledger.addText(second);
  const Tally t = ledger.tally({storedAs("twice in step 2"), storedAs("twice in step 2")});
  // A text stored twice is one fault, booked under step 2, the step it arrived in. Step 1 had none
  // and has no entry.
  EXPECT_EQ(t.faultsByStep, (std::map<int, std::size_t>{{0, 1}, {2, 1}}));
  EXPECT_EQ(t.latenciesMs, (std::vector<double>{40.0, 100.0}))
      << "the wait for a free phone counts";
}

// shardOf takes an index into people: therapists are 0 to 2 and parents 3 to 9. Parent 4 is index
// 7 and must land with therapist 4 % 3 = 1, whatever the number of drivers.
TEST(LoadRosterTest, EveryPhoneKeepsAPartnerInItsOwnDriver) {
  // Three therapists, then seven parents: parent n is treated by therapists n and n + 1, around.
  Roster roster;
  for (int t = 0; t < 3; ++t) roster.people.push_back({false, 7001 + t, "", "", ""});
  for (int p = 0; p < 7; ++p) roster.people.push_back({true, 80001 + p, "", "", ""});
  for (std::size_t shards : {1u, 2u, 3u}) {
    for (std::size_t n = 0; n < 7; ++n) {
      EXPECT_EQ(roster.shardOf(3 + n, shards), roster.shardOf(n % 3, shards))
          << "parent " << n << " goes with its first therapist, " << shards << " drivers";
    }
  }
  EXPECT_EQ(roster.shardOf(2, 2), 0u);
  EXPECT_EQ(roster.shardOf(1, 2), 1u);
}

TEST(LoadRequestLogTest, CountsTheRequestsOfTheWindowByKind) {
  std::istringstream log(
      "1700000000.999 GET /1/classes/Message 200\n"  // before the window
      "1700000001.000 GET /1/classes/Message 200\n"
      "1700000001.500 PUT /1/classes/QVStatusUpdate/Ab12Cd 200\n"
      "1700000001.600 POST /1/functions/sendPush 200\n"
      "1700000001.700 POST /1/push 200\n"
      "garbled line\n"
      "1700000001.800 GET /1/users/me 200\n"
      "1700000002.000 GET /1/classes/Message 200\n");  // the window's end is out
  // The log has seconds with a fraction, the window is in milliseconds, with its start included
  // and its end not. Of eight lines, two fall outside and the garbled one is skipped, which leaves
  // five.
  const RequestCounts counts = countRequests(log, 1700000001000, 1700000002000);
  EXPECT_EQ(counts.total, 5u);
  EXPECT_EQ(counts.pushes, 2u);
  // A kind is the method and the path without the leading /1 and the status. The object id becomes
  // :id, so updates of different objects add up under one key.
  EXPECT_EQ(counts.byKind,
            (std::map<std::string, std::size_t>{{"GET /classes/Message", 1},
                                                {"PUT /classes/QVStatusUpdate/:id", 1},
                                                {"POST /functions/sendPush", 1},
                                                {"POST /push", 1},
                                                {"GET /users/me", 1}}));
}

// texts is set to the number of latencies, so arrivals above that number stand for texts without
// an answer.
StepReport stepOf(int step, std::size_t arrivals, std::vector<double> latencies, double cpu = 10) {
  StepReport r;
  r.step = step;
  r.arrivals = arrivals;
  r.latenciesMs = std::move(latencies);
  r.texts = r.latenciesMs.size();
  r.cpuPercent = cpu;
  return r;
}

TEST(LoadCapacityTest, AStepIsJudgedOverEveryDriverWithUnansweredArrivalsSlowest) {
  CapacitySchedule schedule;
  schedule.stepSeconds = 10;
  const std::vector<double> quick(99, 20.0);
  // 200 arrivals over two drivers, 198 answered quickly: two have no answer, 1 %, and the p99
  // is the slowest answer.
  StepVerdict v = judgeStep({stepOf(3, 100, quick, 30), stepOf(3, 100, quick, 70)}, schedule);
  EXPECT_TRUE(v.ok);
  EXPECT_DOUBLE_EQ(v.p99Ms, 20.0);
  // 198 answered texts over 10 seconds. The offered rate below comes from the schedule, not from
  // the arrivals counted.
  EXPECT_DOUBLE_EQ(v.taken, 19.8);
  EXPECT_DOUBLE_EQ(v.offered, schedule.rateOf(3));
  // The busiest driver counts, not the average of 30 and 70.
  EXPECT_DOUBLE_EQ(v.driverCpuPeak, 70.0);
  // A third unanswered arrival is more than 1 %.
  v = judgeStep({stepOf(3, 100, quick), stepOf(3, 101, quick)}, schedule);
  EXPECT_FALSE(v.ok);
  EXPECT_EQ(v.p99Ms, std::numeric_limits<double>::infinity());
  StepReport told = stepOf(3, 10, std::vector<double>(10, 5.0));
  // Ten quick answers to ten arrivals would pass on speed; the one text shown not delivered is
  // enough to fail the step.
  told.notDelivered = 1;
  EXPECT_FALSE(judgeStep({told}, schedule).ok) << "a text shown not delivered ends the run";
}

TEST(LoadCapacityTest, TheCapacityIsTheLastStepBeforeTheFirstFailure) {
  const auto verdict = [](int step, double taken, bool ok) {
    StepVerdict v;
    v.step = step;
    v.taken = taken;
    v.ok = ok;
    return v;
  };
  const std::vector<StepVerdict> steps = {verdict(0, 10, true), verdict(1, 20, true),
                                          verdict(2, 30, true), verdict(3, 25, false),
                                          verdict(4, 50, true)};
  // Step 3 fails, so the result is what step 2 took. Step 4 passed with 50 but comes after the
  // failure and is ignored.
  EXPECT_DOUBLE_EQ(capacityOf(steps, {}), 30);
  // The map holds faults by step, as the ledger counts them. One fault in step 2 makes it the
  // first failure, and step 1's 20 remains.
  EXPECT_DOUBLE_EQ(capacityOf(steps, {{2, 1}}), 20) << "a step that lost a text is no capacity";
  // No step passed before the failure, so the capacity is 0.
  EXPECT_DOUBLE_EQ(capacityOf({verdict(0, 5, false)}, {}), 0);
}

// The coroutine keeps references to its arguments across each co_await, so waits, ready and steps
// must outlive the script. The address of steps serves as the key under which both waits can be
// forgotten.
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
  // One check interval of 10 ms is enough for both waits, since the second does not have to wait
  // for a check of its own.
  loop.advance(10);
  EXPECT_EQ(steps, (std::vector<std::string>{"met", "met"}))
      << "the second wait finds its condition held at once";
  EXPECT_TRUE(script.done());

  ready = false;
  Script bounded = waitTwice(waits, ready, steps);
  // The 1000 ms bound plus one check interval. The first wait ends as "bound" and the second
  // begins.
  loop.advance(1010);
  EXPECT_EQ(steps.back(), "bound");
  waits.forget(&steps);
  // Long enough for the second wait's bound to pass, so the script would have finished had the
  // wait not been forgotten.
  loop.advance(2000);
  EXPECT_FALSE(bounded.done()) << "a forgotten wait resumes nothing";
}

}  // namespace
}  // namespace qmv::load
