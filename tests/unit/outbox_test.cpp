// The outbox on virtual time: its file, its order, its pauses and its one record per text,
// against the fake backend.
#include "app/outbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/outbox_store.h"
#include "backend/message_record.h"
#include "bubble_test_phone.h"
#include "support/full_disk.h"
#include "support/temp_dir.h"

namespace qmv::app {
namespace {

using nlohmann::json;
using testing::BubbleTestPhone;
using testing::FakeBackend;
using testing::Match;

// A text from parent 501 to partner 12 about patient 1001. Its id stays empty, since add() gives
// one; tests that save straight to a store set it themselves. The date and time are fixed, so two
// calls with the same words give equal texts, which the lost-answer test relies on.
OutboxText parentText(const std::string& words) {
  OutboxText entry;
  entry.text.text = words;
  entry.text.parentSenderID = 501;
  entry.text.parentReceiverID = 12;
  entry.text.pid = 1001;
  entry.text.senderName = "ana.pena";
  entry.text.dateTime = "11/14/23, 4:13 PM";
  entry.text.MDate = "2023-11-14";
  entry.text.onUpdate = 1.56;
  entry.pushChannel = "therapist12";
  // Two patients share the transcript, so one text leads to two QVStatusUpdate writes, one for
  // 1001 and one for 1002.
  entry.transcript = TextTranscript{.text = "ana.pena (11/14/23, 4:13 PM): " + words,
                                    .aid = 77,
                                    .partnerId = 12,
                                    .parentID = 501,
                                    .pids = {1001, 1002}};
  return entry;
}

// All an entry holds, in one comparable form.
json described(const OutboxText& entry) {
  json all = {{"id", entry.id},
              {"message", backend::message::toJson(entry.text)},
              {"push", entry.pushChannel},
              {"mayBeStored", entry.mayBeStored}};
  // The key is added only when there is a transcript, so an entry that lost or gained one on its
  // way through the file compares unequal. A missing aid is written as -1 to keep it apart from a
  // real one.
  if (const auto& day = entry.transcript) {
    all["transcript"] = {{"text", day->text},
                         {"aid", day->aid.value_or(-1)},
                         {"partnerId", day->partnerId},
                         {"parentID", day->parentID},
                         {"pids", day->pids}};
  }
  return all;
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before a store loads it.
void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

TEST(OutboxStore, KeepsEveryFieldOfItsTextsInTheirOrder) {
  testing::TempDir dir;
  OutboxStore store(dir.path());
  OutboxContents contents;
  OutboxText first = parentText("See you at 4");
  first.id = "t7";
  first.mayBeStored = true;
  OutboxText second;  // a therapist's, to a parent: other id fields, no patient, no transcript
  second.id = "t8";
  second.text = {.text = "Bring the shoes",
                 .senderID = 12,
                 .receiverID = 14,
                 .senderName = "lucia",
                 .dateTime = "11/14/23, 4:14 PM",
                 .MDate = "2023-11-14",
                 .onUpdate = 1.56};
  second.pushChannel = "therapist14";
  contents.waiting = {first, second};
  contents.deliveredIds = {"m1", "m2"};
  // The counter stands past the ids t7 and t8 used here and differs from 1, the value a file
  // without one loads as, so a counter that was not saved would show.
  contents.nextNumber = 9;
  ASSERT_TRUE(store.save(contents));

  // A second store on the same folder does the loading, so what it returns can only have come from
  // the file.
  const OutboxContents loaded = OutboxStore(dir.path()).load();
  ASSERT_EQ(loaded.waiting.size(), 2u);
  EXPECT_EQ(described(loaded.waiting[0]), described(first));
  EXPECT_EQ(described(loaded.waiting[1]), described(second));
  EXPECT_EQ(loaded.deliveredIds, contents.deliveredIds);
  EXPECT_EQ(loaded.nextNumber, 9);
}

TEST(OutboxStore, AFileItCannotReadIsAnEmptyOutboxAndAnIncompleteTextIsLeftOut) {
  // An entry with an id, a message with words and a sender, and a push channel is enough to be
  // loaded; the other fields may be absent.
  const json whole = {{"id", "t2"},
                      {"message", {{"text", "Hi"}, {"parentSenderID", 501}}},
                      {"pushChannel", "therapist12"}};
  // The first three files are unusable as a whole and give no texts. In the last two a broken
  // entry stands before or after a whole one, and must cost neither the load nor its neighbour.
  const struct {
    const char* name;
    std::string bytes;
    std::size_t texts;
  } cases[] = {
      {"no JSON", "{\"waiting\": [", 0},
      {"not an object", "[1, 2]", 0},
      {"texts not a list", R"({"waiting": {"id": "t1"}})", 0},
      {"one text without its words, one whole",
       json{{"waiting",
             {{{"id", "t1"}, {"message", {{"parentSenderID", 501}}}, {"pushChannel", "x"}}, whole}}}
           .dump(),
       1},
      {"one text whose message is no record",
       json{{"waiting", {whole, {{"id", "t3"}, {"message", 5}}}}}.dump(), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    writeFile(dir.path() / "outbox.json", c.bytes);
    const OutboxContents loaded = OutboxStore(dir.path()).load();
    ASSERT_EQ(loaded.waiting.size(), c.texts);
    if (c.texts == 1) {
      EXPECT_EQ(loaded.waiting[0].text.text, "Hi");
    }
    // None of these files names a counter, so numbering starts at 1.
    EXPECT_EQ(loaded.nextNumber, 1);
  }
}

// A failed save must report false and leave the earlier file readable, not cut short or half
// replaced.
TEST(OutboxStore, ASaveThatCannotBeWrittenLeavesTheLastOutbox) {
  testing::TempDir dir;
  OutboxStore store(dir.path());
  OutboxContents before;
  before.waiting = {parentText("first")};
  before.waiting[0].id = "t1";
  ASSERT_TRUE(store.save(before));
  OutboxContents after = before;
  after.waiting.push_back(parentText("second"));
  {
    // The disk counts as full while this object lives; the block ends that before the load.
    testing::FullDisk full;
    EXPECT_FALSE(store.save(after));
  }
  const OutboxContents loaded = store.load();
  ASSERT_EQ(loaded.waiting.size(), 1u);
  EXPECT_EQ(loaded.waiting[0].text.text, "first");
}

// A phone signed in as a parent with its session open, and an outbox of its own beside the App's,
// in a folder that a second outbox can take over as the next start of the app would.
struct OutboxPhone {
  // Signs in before the interceptor is set, then opens the outbox with the session already there.
  // The interceptor reads the flag at each request, so a test can cut or restore the network at
  // any moment.
  OutboxPhone() {
    phone.signInAsParent();
    phone.backend.intercept([this](const testing::BackendRequest&) {
      return reachable ? std::nullopt
                       : std::optional<FakeBackend::Reply>(FakeBackend::Reply::networkFailure());
    });
    reopen();
  }

  // The app closed and started again: the outbox as the file left it.
  void reopen() {
    // The old outbox must be gone before the new one is built: two on one folder would both hold
    // the same waiting texts. An assignment alone would build the new one first.
    outbox.reset();
    outbox = std::make_unique<Outbox>(phone.platform->manualLoop(), phone.app->rest(),
                                      phone.app->lifecycle(), phone.app->profiles(), folder.path(),
                                      phone.app->currentUpdate);
    // Reports from before a reopen stay in the list, so it covers the whole test and its last
    // entry is the newest.
    subscription =
        outbox->onReport([this](const Outbox::Report& report) { reports.push_back(report); });
  }
  // The words of the creations that were sent, including those that failed or lost their answer;
  // stored() counts the records that the backend really holds. The difference between the two
  // shows a repeated sending.
  std::vector<std::string> createdTexts() const {
    std::vector<std::string> texts;
    for (const auto& request : phone.backend.sent(Match::create("Message"))) {
      texts.push_back(request.body.value("text", ""));
    }
    return texts;
  }
  std::size_t stored(const std::string& text) {
    std::size_t count = 0;
    for (const auto& [id, record] : phone.backend.records("Message")) {
      if (record.value("text", "") == text) ++count;
    }
    return count;
  }
  // Counts requests of any kind since the phone was made, so tests compare it with an earlier
  // reading and not with a fixed number.
  std::size_t asked() const { return phone.http.requests().size(); }

  // Members are destroyed in reverse order, so the subscription and the outbox go before the
  // folder and the phone whose loop and services the outbox was given. Keep the phone first.
  BubbleTestPhone phone;
  testing::TempDir folder;
  bool reachable = true;
  std::unique_ptr<Outbox> outbox;
  std::vector<Outbox::Report> reports;
  engine::Subscription subscription;
};

TEST(Outbox, TextsGoOneAtATimeInTheOrderWrittenEachWithItsCopyPushAndTranscript) {
  OutboxPhone p;
  for (const char* words : {"one", "two", "three"}) p.outbox->add(parentText(words));
  // Nothing has been answered yet, so the first creation is in flight and the other two texts have
  // sent nothing.
  EXPECT_EQ(p.phone.backend.open(Match::create("Message")).size(), 1u) << "one at a time";
  EXPECT_EQ(p.outbox->fateOf(p.outbox->waiting()[0].id), Outbox::Fate::Sending);
  EXPECT_EQ(p.outbox->fateOf(p.outbox->waiting()[1].id), Outbox::Fate::Waiting);

  p.phone.backend.serve();
  p.phone.run();
  EXPECT_EQ(p.createdTexts(), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(p.phone.countSent(Match::create("Message1")), 3u);
  EXPECT_EQ(p.phone.countSent(Match::push()), 3u);
  EXPECT_EQ(p.phone.countSent(Match::query("QVStatusUpdate", {{"pid", 1002}, {"aid", 77}})), 1u)
      << "a day's record is looked up once";
  // Three texts for two patients make six transcript writes: the first text creates two records,
  // and the other two texts update both, which gives 2 + 4.
  EXPECT_EQ(p.phone.countSent(Match::create("QVStatusUpdate")), 2u) << "one per patient";
  EXPECT_EQ(p.phone.countSent(Match::update("QVStatusUpdate")), 4u) << "the later texts'";
  EXPECT_TRUE(p.outbox->waiting().empty());
  EXPECT_TRUE(OutboxStore(p.folder.path()).load().waiting.empty()) << "the file too";
  ASSERT_FALSE(p.reports.empty());
  EXPECT_EQ(p.reports.back().fate, Outbox::Fate::Stored);
  EXPECT_FALSE(p.reports.back().objectId.empty());
}

// The pauses run 2, 4, 8, 16 and 32 s; the next doubling would give 64 s and is held at 60 s, as
// is the one after it.
TEST(Outbox, AnUnreachableBackendIsAskedAgainAfterPausesThatDoubleUpToTheirCap) {
  OutboxPhone p;
  p.reachable = false;
  p.outbox->add(parentText("one"));
  p.phone.backend.serve();
  EXPECT_EQ(p.reports.back().fate, Outbox::Fate::Waiting);
  std::size_t asked = p.asked();
  for (const std::int64_t pause : {2'000, 4'000, 8'000, 16'000, 32'000, 60'000, 60'000}) {
    SCOPED_TRACE(pause);
    // Stopping 1 ms short and then taking that last one pins the pause exactly: a sooner request
    // fails the first check, a later one the second.
    p.phone.advance(pause - 1);
    EXPECT_EQ(p.asked(), asked) << "before the pause is over";
    p.phone.advance(1);
    p.phone.backend.serve();
    EXPECT_GT(p.asked(), asked);
    asked = p.asked();
  }
  // The first creation got no answer, so the text may be stored. The later sendings start with a
  // lookup, which fails too, and so never come to a second creation.
  EXPECT_EQ(p.createdTexts().size(), 1u)
      << "after a creation without an answer, each sending asks first whether it is stored";
  // The push and the copy follow a stored message, so a text that never got through has neither.
  EXPECT_EQ(p.phone.countSent(Match::push()), 0u);
  EXPECT_EQ(p.phone.countSent(Match::on("Message1")), 0u);
}

TEST(Outbox, AResumeAPushOrANewTextSendsAWaitingTextAtOnceAndStartsThePausesOver) {
  const struct {
    const char* name;
    std::function<void(OutboxPhone&)> trigger;
  } cases[] = {
      {"a return to the foreground",
       [](OutboxPhone& p) {
         p.phone.platform->events().emitSystem(engine::SystemEvent::Suspend);
         p.phone.platform->events().emitSystem(engine::SystemEvent::Resume);
       }},
      {"a push", [](OutboxPhone& p) { p.phone.notify(""); }},
      {"a new text", [](OutboxPhone& p) { p.outbox->add(parentText("two")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OutboxPhone p;
    p.reachable = false;
    p.outbox->add(parentText("one"));
    p.phone.backend.serve();
    p.phone.advance(2'000);
    p.phone.backend.serve();  // the next pause is 4 s
    // One second into the 4 s pause leaves 3 s to go, so a request seen right after the trigger
    // cannot come from the timer.
    p.phone.advance(1'000);
    const std::size_t asked = p.asked();
    c.trigger(p);
    p.phone.run();
    EXPECT_GT(p.asked(), asked) << "at once";
    p.phone.backend.serve();
    const std::size_t after = p.asked();
    // Shows that the pauses began again at 2 s: neither the 3 s left of the old pause nor a
    // further doubled one would be over by now.
    p.phone.advance(2'000);
    EXPECT_GT(p.asked(), after) << "after the first pause again";
  }
}

// A creation may reach the backend and its answer never come back (the backend went down right
// after): the next sending must not store it twice, nor take an equal text of the same minute
// that went before for it.
TEST(Outbox, ATextWhoseAnswerWasLostIsStoredOnceAndAnnouncedOnce) {
  const struct {
    const char* name;
    bool storedBeforeTheLoss;
    // Creations in all, the first "Yes" included. If the second was stored, the lookup finds it
    // and the count stays at 2; if it was lost, the text is created again, which makes 3.
    std::size_t creations;
  } cases[] = {
      {"stored, its answer lost", true, 2},
      {"lost on its way", false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OutboxPhone p;
    p.outbox->add(parentText("Yes"));  // the same words in the same minute, delivered
    p.phone.backend.serve();
    p.outbox->add(parentText("Yes"));
    if (c.storedBeforeTheLoss) {
      // Puts the open request's own body among the backend's records, as if the creation had
      // succeeded, before the network failure below takes the place of its answer.
      p.phone.backend.add("Message", p.phone.backend.open(Match::create("Message")).front().body);
    }
    p.phone.backend.respond(p.phone.pending(Match::create("Message")),
                            FakeBackend::Reply::networkFailure());
    EXPECT_EQ(p.reports.back().fate, Outbox::Fate::Waiting);

    p.phone.advance(Outbox::kFirstPauseMs);
    p.phone.backend.serve();
    // Two in both cases. One would mean that the earlier equal text was taken for this one, three
    // that the retry stored it again.
    EXPECT_EQ(p.stored("Yes"), 2u);
    EXPECT_EQ(p.createdTexts().size(), c.creations);
    // One copy and one push per text, however many times its creation was sent.
    EXPECT_EQ(p.phone.countSent(Match::create("Message1")), 2u);
    EXPECT_EQ(p.phone.countSent(Match::push()), 2u);
    EXPECT_TRUE(p.outbox->waiting().empty());
    EXPECT_EQ(p.reports.back().fate, Outbox::Fate::Stored);
  }
}

TEST(Outbox, OnlyARefusalOfTheTextTakesItOutOfTheOutbox) {
  const struct {
    const char* name;
    FakeBackend::Reply answer;
    Outbox::Fate fate;
  } cases[] = {
      {"a rule of the backend", FakeBackend::Reply::error(400, 142, "not your partner"),
       Outbox::Fate::Refused},
      {"no session yet", FakeBackend::Reply::error(400, 209, "Invalid session token"),
       Outbox::Fate::Waiting},
      {"a server failure", FakeBackend::Reply::error(500, 1, "Internal server error."),
       Outbox::Fate::Waiting},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OutboxPhone p;
    const std::string first = p.outbox->add(parentText("one"));
    p.outbox->add(parentText("two"));
    // Answers the first text's creation alone, so what the second text does next depends on that
    // answer.
    p.phone.backend.respond(p.phone.pending(Match::create("Message")), c.answer);
    ASSERT_FALSE(p.reports.empty());
    // Searches from the newest report back, because after a refusal the second text starts at once
    // and its reports may follow the first one's.
    const auto report = std::find_if(p.reports.rbegin(), p.reports.rend(),
                                     [&](const auto& r) { return r.id == first; });
    EXPECT_EQ(report->fate, c.fate);
    const bool refused = c.fate == Outbox::Fate::Refused;
    EXPECT_EQ(p.outbox->waiting().size(), refused ? 1u : 2u);
    EXPECT_EQ(p.phone.backend.open(Match::create("Message")).size(), refused ? 1u : 0u)
        << "the next text goes at once after a refusal, and waits behind one that waits";
    EXPECT_EQ(p.phone.countSent(Match::push()), 0u);
  }
}

TEST(Outbox, WaitingTextsOutliveTheAppAndGoOnceTheirPersonsSessionIsOpen) {
  OutboxPhone p;
  p.reachable = false;
  for (const char* words : {"one", "two"}) p.outbox->add(parentText(words));
  // Fails "one", the text in flight. "two" stood behind it and was never sent, which is why their
  // mayBeStored flags differ after the reopen.
  p.phone.backend.serve();
  // Cleared before the reopen, so the new outbox starts with texts in its file but no session to
  // send them under.
  p.phone.app->rest().clearSessionToken();
  p.reopen();
  ASSERT_EQ(p.outbox->waiting().size(), 2u);
  EXPECT_TRUE(p.outbox->waiting()[0].mayBeStored) << "its creation went out without an answer";
  EXPECT_FALSE(p.outbox->waiting()[1].mayBeStored);
  p.reachable = true;
  const std::size_t asked = p.asked();
  // Ten seconds would cover the first two pauses of 2 s and 4 s, so a sending without a session
  // would show up here.
  p.phone.advance(10'000);
  EXPECT_EQ(p.asked(), asked) << "nothing goes without the session";

  p.phone.signInAsTherapist();  // another person on this phone: the texts are not theirs
  p.phone.advance(Outbox::kFirstPauseMs);
  EXPECT_EQ(p.asked(), asked);

  p.phone.signInAsParent();
  // The outbox has one first pause in which to notice that the right person's session is open; no
  // resume, push or new text helps it.
  p.phone.advance(Outbox::kFirstPauseMs);
  p.phone.backend.serve();
  EXPECT_EQ(p.stored("one"), 1u);
  EXPECT_EQ(p.stored("two"), 1u);
  const auto created = p.createdTexts();
  // The list also holds the creation of "one" that failed before the restart, so it reads one,
  // one, two and just its last two are compared.
  EXPECT_EQ(std::vector<std::string>(created.end() - 2, created.end()),
            (std::vector<std::string>{"one", "two"}))
      << "in the order written";
  EXPECT_EQ(p.phone.countSent(Match::push()), 2u);
  EXPECT_TRUE(OutboxStore(p.folder.path()).load().waiting.empty());
}

}  // namespace
}  // namespace qmv::app
