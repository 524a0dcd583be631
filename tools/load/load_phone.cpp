/*
 * Plays one person with a phone, as coroutines that tap the real app's scenes and wait on
 * conditions polled through the run. A phone signs in first; then it either acts on its own until
 * the run ends or, in an open-loop run, finishes its script and takes one text at a time through
 * serve. What the person does and hears goes into the ledger shared by the run's phones, which the
 * tally later checks. Steps that don't come about within their bound are counted and logged by
 * markStuck, and the script goes on or ends from there.
 */
#include "load_phone.h"

#include <algorithm>
#include <iostream>

#include "app/app.h"
#include "app/banner.h"
#include "app/scene_names.h"
#include "engine/device_profile.h"
#include "engine/events.h"
#include "engine/given_location.h"
#include "engine/image.h"
#include "engine/table_view.h"
#include "engine/text.h"
#include "engine/text_input.h"
#include "phone.h"
#include "scenes/bubble_messages/bubble_messages_scene.h"
#include "scenes/conversation_view/input_panel.h"
#include "scenes/messages/list_entry.h"
#include "scenes/messages/messages_scene.h"
#include "scenes/signature/signature_scene.h"
#include "support/signature_driver.h"
#include "unit/menu_screen_driver.h"

namespace qmv::load {

namespace {

using scenes::ListEntry;

constexpr std::int64_t kSecond = 1000;
// Bounds of the steps: long enough for an answer that waits out a restart of Parse Server and
// the app's own time-out of its request.
constexpr std::int64_t kStepBound = 90 * kSecond;
constexpr std::int64_t kSignInBound = 180 * kSecond;

// One fixed place, given to the parents' phones only.
engine::LocationReport practiceDoor() {
  engine::LocationReport here;
  here.latitude = 41.878113;
  here.longitude = -87.629799;
  return here;
}

// The table row's top in its content: the heights of the rows above it.
double rowTop(const engine::TableView& table, std::size_t row) {
  // With rows 50, 50 and 80 high, row 2 starts at 100.
  double top = 0;
  for (std::size_t i = 0; i < row; ++i) top += table.rowHeight(i);
  return top;
}

}  // namespace

// The random numbers are seeded from the index alone (17 for phone 0, 7936 for phone 1), so a
// phone draws the same sequence in each run while its neighbours draw others.
LoadPhone::LoadPhone(Run& run, std::size_t index, const std::filesystem::path& assetDir,
                     const std::filesystem::path& dataDir, core::Settings settings)
    : run_(run),
      index_(index),
      random_(static_cast<std::mt19937::result_type>(index) * 7919u + 17u),
      platform_(assetDir, *engine::findDeviceProfile("iphone")),
      phone_(std::make_unique<qmv::Phone>(platform_, dataDir, std::move(settings))) {
  if (person().parent) {
    platform_.setLocation(
        std::make_unique<engine::GivenLocation>(platform_.loop(), practiceDoor()));
  }
  // Only remote notifications with an alert text are recorded. A local or silent one would have no
  // expected push to match and would be tallied as misdelivered.
  listening_ = platform_.events().onNotification([this](const engine::Notification& heard) {
    if (heard.kind == engine::Notification::Kind::Remote && !heard.alert.empty()) {
      run_.ledger.heard(index_, heard.alert);
    }
  });
}

// The waiting conditions capture this phone, so they must be dropped before it is gone; polled
// later, they would reach into a destroyed object.
LoadPhone::~LoadPhone() { run_.waits.forget(this); }

// The script is kept in script_, whose done() later tells idle and tend whether the person is
// still busy.
void LoadPhone::start() { script_ = live(); }

// Awaiting this gives true once the condition holds and false when the bound passes first. Each
// poll closes the informing alerts before it asks, since an open alert would keep listSettled
// false for the whole wait.
Waits::Until LoadPhone::until(std::function<bool()> done, std::int64_t boundMs) {
  return run_.waits.until(
      this,
      [this, done = std::move(done)] {
        closeInformingAlerts();
        return done();
      },
      boundMs);
}

// Only counts and logs the step; the caller has to bring the phone back to the list or end the
// script.
void LoadPhone::markStuck(const std::string& step) {
  ++stuck_[step];
  std::cerr << "load: " << person().username << " did not get past: " << step << "\n";
}

// The phone's whole day: registration, sign-in, then the loop of actions. Leaving before signedIn_
// is set keeps idle() false, so a phone that failed to sign in is not offered as free.
Script LoadPhone::live() {
  phone_->start();
  if (!co_await until(
          [this] {
            // A key missing from the saved data reads as empty, which keeps the wait going until
            // both the token and the installation's ID are there.
            return !phone_->app().lifecycle().pushToken().empty() &&
                   !phone_->app().profiles().loadGameData().value("installationID", "").empty();
          },
          kSignInBound)) {
    markStuck("push registration");
    co_return;
  }
  if (!co_await until([this] { return inView(app::scene::kMenu); }, kStepBound)) {
    markStuck("login screen");
    co_return;
  }
  scenes::testing::MenuScreenDriver(platform_.stage()).logIn(person().username, person().password);
  if (!co_await until(
          [this] {
            return inView(app::scene::kMessages) &&
                   !phone_->app().profiles().loadGameData().value("logID", "").empty();
          },
          kSignInBound)) {
    markStuck("sign-in");
    co_return;
  }
  // A list with a single row does not count as loaded yet.
  if (!co_await until([this] { return listSettled() && list().allObjects().size() > 1; },
                      kStepBound)) {
    markStuck("conversation list");
    co_return;
  }
  signedIn_ = true;
  // From here on senders expect this phone to hear of their stored texts; sendText reads this flag
  // of the receiver.
  run_.listening.at(index_) = true;
  // In an open-loop run the script ends here, which lets idle() become true and serve start the
  // texts.
  if (run_.openLoop) co_return;

  std::uniform_int_distribution<std::int64_t> thinking(2 * kSecond, 6 * kSecond);
  std::uniform_real_distribution<double> chance(0, 1);
  while (platform_.loop().now() < run_.endsAt) {
    co_await pause(thinking(random_));
    // The pause may have run past the end, up to 6 seconds of it, so the clock is read again
    // before anything new begins.
    if (platform_.loop().now() >= run_.endsAt) break;
    if (!co_await until([this] { return listSettled(); }, kStepBound)) {
      markStuck("back in the list");
      if (!inView(app::scene::kMessages)) tapBack();
      continue;
    }
    if (list().promotion().isShown()) {
      co_await closePromotion();
      continue;
    }
    const double roll = chance(random_);
    // A parent's roll of 0.05 leads to the confirmation while that is open. Once it has been
    // answered the same roll falls through to signing, so the chance of signing rises from 0.1 to
    // 0.2 until that is done too. All other rolls, and all of a therapist's, send a text.
    if (person().parent && !answered_ && roll < 0.1) {
      co_await answerConfirmation();
    } else if (person().parent && run_.signing && !hasSigned_ && roll < 0.2) {
      co_await sign();
    } else {
      const std::vector<long long> partners = partnersOnList();
      if (partners.empty()) {
        markStuck("a partner on the list");
        break;
      }
      co_await sendText(
          partners[std::uniform_int_distribution<std::size_t>(0, partners.size() - 1)(random_)]);
    }
  }
}

// True when a new script may be started: signed in, the last script finished, and the list in view
// with nothing over it.
bool LoadPhone::idle() { return signedIn_ && script_.done() && listSettled(); }

// While a script runs, its waits close the alerts. Between scripts nothing else here does, and an
// alert left open would keep idle() false.
void LoadPhone::tend() {
  if (signedIn_ && script_.done()) closeInformingAlerts();
}

// Replaces script_, so call it only on a phone that is idle: a running script would be lost, and
// served reads the message list right away.
void LoadPhone::serve(std::int64_t queuedMs, int step) { script_ = served(queuedMs, step); }

Script LoadPhone::served(std::int64_t queuedMs, int step) {
  // A person closes the promotion first, as the list shows it over everything.
  if (list().promotion().isShown()) co_await closePromotion();
  const std::vector<long long> partners = partnersOnList();
  // With no partners, size() - 1 below would wrap round to a huge index, so the script must end
  // first.
  if (partners.empty()) {
    markStuck("a partner on the list");
    co_return;
  }
  co_await sendText(
      partners[std::uniform_int_distribution<std::size_t>(0, partners.size() - 1)(random_)],
      queuedMs, step);
}

Script LoadPhone::closePromotion() {
  scenes::PromotionPanel& promotion = list().promotion();
  tap(promotion.closeButton());
  // The panel counts as gone once its group has moved down to the stage's content height, where it
  // no longer covers the rows to be tapped.
  co_await until(
      [this, &promotion] { return promotion.group().y() >= platform_.stage().contentHeight(); },
      kStepBound);
}

// Keeps only partners who have a phone in this run's own shard. sendText dereferences the roster's
// answer for the partner, and the push can be matched only if the receiver's phone reports to the
// same ledger. The result may be empty.
std::vector<long long> LoadPhone::partnersOnList() {
  std::vector<long long> partners;
  for (const ListEntry& entry : list().allObjects()) {
    if (!entry.isConversation()) continue;
    const auto phone = run_.roster.phoneOf(entry.type == ListEntry::Type::Parent, entry.id);
    if (phone && run_.roster.shardOf(*phone, run_.shards) == run_.shard) {
      partners.push_back(entry.id);
    }
  }
  return partners;
}

// Opens the partner's conversation, types and sends a text, follows it to its answer and returns
// to the list. The text enters the ledger only after its bubble is seen, so a failure before that
// leaves no entry behind.
Script LoadPhone::sendText(long long partnerId, std::int64_t queuedMs, int step) {
  const bool toParent = !person().parent;
  const auto row = listRow(
      static_cast<int>(toParent ? ListEntry::Type::Parent : ListEntry::Type::Therapist), partnerId);
  if (!row || !tapListRow(*row)) {
    markStuck("tapping a conversation");
    co_return;
  }
  if (!co_await until(
          [this] { return inView(app::scene::kBubbleMessages) && !conversation().isLoading(); },
          kStepBound)) {
    markStuck("opening a conversation");
    if (inView(app::scene::kBubbleMessages)) tapBack();
    co_return;
  }
  // A push while the conversation is shown loads it again; a person waits for it to settle.
  const auto settled = [this] { return !conversation().isLoading(); };
  scenes::InputPanel& input = conversation().inputPanel();
  tap(input.inputTextField());
  if (!co_await until([&input] { return input.inputTextBox().hasFocus(); }, kStepBound) ||
      !co_await until(settled, kStepBound)) {
    markStuck("the message field");
    tapBack();
    co_return;
  }
  SentText sent;
  // With 41 texts in the ledger this one ends in #42. The tally finds stored copies by the wording
  // alone, so no two texts may share it.
  sent.text = run_.textTag + " from " + person().username + " #" +
              std::to_string(run_.ledger.texts().size() + 1);
  sent.senderId = person().id;
  sent.receiverId = partnerId;
  sent.senderName = person().username;
  sent.receiverPhone = *run_.roster.phoneOf(toParent, partnerId);
  sent.step = step;
  sent.queuedMs = queuedMs;
  // A leftover draft would become part of the text, and neither the search for the bubble nor the
  // tally would then recognise it.
  input.inputTextBox().setText("");
  input.inputTextBox().typeText(sent.text);
  // The clock is read before the tap, so the latency includes the app's own handling of it.
  sent.pressedAt = platform_.loop().now();
  tap(input.sendButton());
  const auto& shown = conversation().messages();
  // Searched from the newest message backwards, as the text just sent stands near the end.
  const auto bubble = std::find_if(shown.rbegin(), shown.rend(), [&sent](const auto& message) {
    return message->record.text == sent.text;
  });
  if (bubble == shown.rend()) {
    markStuck("the sent bubble");
    input.inputTextBox().setText("");
    tapBack();
    co_return;
  }
  // The index is kept, not a reference: during the waits below other phones add texts to the same
  // vector, and its growth may move the entries. The reference taken after the last answer is used
  // without a wait in between.
  const std::size_t entry = run_.ledger.addText(sent);
  // A push while the conversation is shown loads it again, and with it a new bubble of the text:
  // the text is followed by its name in the outbox, not by the bubble first shown.
  const std::string outboxId = (*bubble)->sent->outgoing.id;
  const auto shownText = [this, outboxId]() -> const scenes::LoadedMessage* {
    for (const auto& message : conversation().messages()) {
      if (message->sent && message->sent->outgoing.id == outboxId) return message.get();
    }
    return nullptr;
  };
  // While a load brings the bubble back, the outbox tells.
  const auto answered = [this, &shownText, outboxId] {
    // A bubble on the screen decides, as that is what the person sees; the outbox is asked only
    // when there is none.
    if (const scenes::LoadedMessage* shown = shownText()) return !shown->sending();
    return phone_->app().outbox().fateOf(outboxId) != app::Outbox::Fate::Sending;
  };
  const auto notDelivered = [&shownText] {
    const scenes::LoadedMessage* shown = shownText();
    return shown && shown->notDelivered();
  };
  // Leaving here keeps answeredAt empty, so the tally counts the text as still sending and neither
  // as lost nor as stored unreported.
  if (!co_await until(answered, kStepBound)) {
    markStuck("the answer to a sent text");
    tapBack();
    co_return;
  }
  // A person who is told the text did not go out taps it once to send it again.
  if (notDelivered()) {
    co_await pause(2 * kSecond);
    const engine::TableView& table = *conversation().table();
    if (const engine::Group* bubble = table.rowGroup(table.numRows() - 1)) {
      // Any count above 0 keeps the text out of the latencies, which would otherwise include the
      // pause and the second sending.
      ++run_.ledger.text(entry).resent;
      tap(*bubble);
      if (!co_await until(answered, kStepBound)) {
        markStuck("the answer to a text sent again");
        tapBack();
        co_return;
      }
    }
  }
  SentText& outcome = run_.ledger.text(entry);
  outcome.answeredAt = platform_.loop().now();
  outcome.reportedStored = !notDelivered();
  // A person not signed in anywhere yet has no phone to hear of it.
  if (outcome.reportedStored && run_.listening.at(outcome.receiverPhone)) {
    // The flag and the ledger's expected push must be set together: the tally takes one copy off
    // for the flag because expectPush has already counted it.
    outcome.pushExpected = true;
    run_.ledger.expectPush(outcome.receiverPhone, newTextAlert(person().username));
  }
  if (!tapBack() || !co_await until([this] { return inView(app::scene::kMessages); }, kStepBound)) {
    markStuck("back from a conversation");
  }
}

// Marked at the start, so the confirmation is tried once per phone even if a step on the way
// fails.
Script LoadPhone::answerConfirmation() {
  answered_ = true;
  const auto firstTherapist =
      std::find_if(list().allObjects().begin(), list().allObjects().end(),
                   [](const ListEntry& entry) { return entry.type == ListEntry::Type::Therapist; });
  if (firstTherapist == list().allObjects().end()) co_return;
  // The seeded visit confirmation comes from the parent's first therapist; any therapist row
  // of the list is tried in turn as a person would look for it.
  for (const ListEntry& entry : list().allObjects()) {
    if (entry.type != ListEntry::Type::Therapist) continue;
    const auto row = listRow(static_cast<int>(ListEntry::Type::Therapist), entry.id);
    if (!row || !tapListRow(*row)) co_return;
    if (!co_await until(
            [this] { return inView(app::scene::kBubbleMessages) && !conversation().isLoading(); },
            kStepBound)) {
      markStuck("opening the confirmation's conversation");
      tapBack();
      co_return;
    }
    const auto& messages = conversation().messages();
    const auto found = std::find_if(messages.begin(), messages.end(), [](const auto& message) {
      return message->record.text.find("addconfirmdeclinebuttons") != std::string::npos &&
             !message->record.answered;
    });
    if (found != messages.end()) {
      engine::TableView& table = *conversation().table();
      // The day separators hold rows of their own between the messages.
      const auto row =
          conversation().rowOfMessage(static_cast<std::size_t>(found - messages.begin()));
      // The table may hold no group for a row out of view, so the row is scrolled to before its
      // group is asked for.
      if (row) table.scrollTo(rowTop(table, *row));
      engine::ImageButton* confirm = nullptr;
      if (const engine::Group* group = row ? table.rowGroup(*row) : nullptr) {
        const auto& children = group->children();
        // A button is known by the text that follows it among the children, so pairs of neighbours
        // are compared. Writing i + 1 < size also copes with an empty group, where size - 1 would
        // wrap round.
        for (std::size_t i = 0; i + 1 < children.size() && !confirm; ++i) {
          auto* button = dynamic_cast<engine::ImageButton*>(children[i].get());
          const auto* label = dynamic_cast<const engine::Text*>(children[i + 1].get());
          if (button && label && button->isVisible() && label->text().rfind("Confirm", 0) == 0) {
            confirm = button;
          }
        }
      }
      if (!confirm) {
        markStuck("the Confirm button");
      } else {
        tap(*confirm);
        // The question has two buttons and no title, so closeInformingAlerts passes it by and it
        // stays open for this condition, which presses the second button itself. The flag outlives
        // the single poll and tells the wait that the press was made.
        bool pressed = false;
        const bool asked = co_await until(
            [this, &pressed] {
              for (const auto& alert : platform_.alerts().open()) {
                if (alert.buttons.size() == 2 && alert.title.empty()) {
                  platform_.alerts().press(alert.id, 1);
                  pressed = true;
                }
              }
              return pressed;
            },
            kStepBound);
        if (!asked) markStuck("the confirmation question");
        // The activity sign going off is taken as the end of the answer's request.
        if (asked && !co_await until([this] { return !platform_.activity().isOn(); }, kStepBound)) {
          markStuck("the answer to a confirmation");
        }
      }
      tapBack();
      co_await until([this] { return inView(app::scene::kMessages); }, kStepBound);
      co_return;
    }
    tapBack();
    if (!co_await until([this] { return listSettled(); }, kStepBound)) co_return;
  }
}

// Signs at most once per phone, as hasSigned_ is set before the first step that can fail.
Script LoadPhone::sign() {
  hasSigned_ = true;
  // The row that opens the signature is the list's entry of type Button with the id -1.
  const auto row = listRow(static_cast<int>(ListEntry::Type::Button), -1);
  if (!row || !tapListRow(*row)) {
    markStuck("the signature row");
    co_return;
  }
  if (!co_await until(
          [this] { return inView(app::scene::kSignature) && !platform_.activity().isOn(); },
          kStepBound)) {
    markStuck("the signature screen");
    tapBack();
    co_return;
  }
  // The cast is unchecked and relies on the wait above, which saw the signature scene in view.
  auto& screen =
      *static_cast<scenes::SignatureScene*>(platform_.scenes().loadedScene(app::scene::kSignature));
  testing::SignatureDriver finger(platform_.stage());
  finger.sign(screen);
  if (screen.hasPlan()) finger.choose(screen, 0);
  // The button is looked for only after the strokes and the choice of a plan.
  if (!screen.saveButtonShown()) {
    markStuck("the signature's OK button");
    tapBack();
    co_return;
  }
  // Noted before the press, so the signature is in the ledger even if the way back to the list
  // fails.
  run_.ledger.signedOn(index_);
  finger.pressOk(screen);
  if (!co_await until([this] { return inView(app::scene::kMessages); }, kStepBound)) {
    markStuck("back from the signature");
  }
}

// Presses the first button of alerts that only inform, meaning those with a title and a single
// button, and counts them by title. Called from each poll of a wait and from tend.
void LoadPhone::closeInformingAlerts() {
  for (const auto& alert : platform_.alerts().open()) {
    // The saving notice closes itself; a question waits for the script.
    if (alert.buttons.empty() || alert.title.empty()) continue;
    // The first start's two questions are answered as a parent of the practice mostly does:
    // English, then the plain text size, its first button too.
    const bool firstStart = alert.title == "Language/Idioma" || alert.title == "Text size" ||
                            alert.title == "Tamaño del texto";
    if (!firstStart && alert.buttons.size() != 1) continue;
    ++alertsSeen_[alert.title];
    platform_.alerts().press(alert.id, 0);
  }
}

// A scene still changing does not count, so taps are not aimed at positions that are about to
// move.
bool LoadPhone::inView(const std::string& scene) {
  return platform_.scenes().currentScene() == scene && !platform_.scenes().changing();
}

// Neither this nor conversation() checks that its scene is loaded, so a script must have seen the
// scene in view first.
scenes::MessagesScene& LoadPhone::list() {
  return *static_cast<scenes::MessagesScene*>(
      platform_.scenes().loadedScene(app::scene::kMessages));
}

scenes::BubbleMessagesScene& LoadPhone::conversation() {
  return *static_cast<scenes::BubbleMessagesScene*>(
      platform_.scenes().loadedScene(app::scene::kBubbleMessages));
}

// Any open alert makes this false, also those that closeInformingAlerts leaves alone, such as the
// saving notice until it closes itself.
bool LoadPhone::listSettled() {
  return inView(app::scene::kMessages) && !platform_.activity().isOn() &&
         platform_.alerts().open().empty();
}

// Type and id must both match, as the roster too tells parents and therapists apart besides the
// id. The index found serves as the table's row.
std::optional<std::size_t> LoadPhone::listRow(int type, long long id) {
  const auto& entries = list().allObjects();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (static_cast<int>(entries[i].type) == type && entries[i].id == id) return i;
  }
  return std::nullopt;
}

// False when the table has no such row yet, or still no group for it after scrolling; nothing is
// tapped then.
bool LoadPhone::tapListRow(std::size_t row) {
  engine::TableView& table = *list().table();
  if (row >= table.numRows()) return false;
  if (!table.rowGroup(row)) table.scrollTo(rowTop(table, row));
  const engine::Group* group = table.rowGroup(row);
  if (!group) return false;
  tap(*group);
  return true;
}

// Aims at the middle: a box at x 100 with a width of 40 is touched at 120.
void LoadPhone::tap(const engine::DisplayObject& object) {
  const engine::Bounds box = object.contentBounds();
  tapAt(box.x + box.width / 2, box.y + box.height / 2);
}

// Both phases fall on the same point, so the touch has no movement that could pass for a drag.
void LoadPhone::tapAt(double x, double y) {
  platform_.stage().touch(engine::TouchPhase::Began, x, y);
  platform_.stage().touch(engine::TouchPhase::Ended, x, y);
}

// False when no "< Back" is on the stage. A true result only means that it was tapped; the caller
// waits for the scene to change.
bool LoadPhone::tapBack() {
  // The banner of a text from someone else lies over Back: a finger there would open that
  // conversation instead. It is sent away first, as a person flicks it up before tapping Back.
  app::Banner& banner = phone_->app().banner();
  if (banner.isShown()) banner.hide();
  testing::SignatureDriver finger(platform_.stage());
  const engine::Text* back = finger.findText("< Back");
  if (!back) return false;
  finger.tap(*back);
  return true;
}

}  // namespace qmv::load
