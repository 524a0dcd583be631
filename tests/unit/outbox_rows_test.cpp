// The conversation's rows of the texts in the outbox, on virtual time: each waiting text says
// so, in the order written, also when the conversation is shown again before they went.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bubble_test_phone.h"
#include "engine/image.h"
#include "engine/text_input.h"
#include "scenes/conversation_view/input_panel.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using testing::BubbleTestPhone;
using testing::FakeBackend;
using testing::incomingText;
using testing::Match;

// Types the words and taps the send button as a person would, then runs the work that is due. It
// answers no request itself: a sending that this starts stays open until the test calls serve(),
// so the test decides when it fails or succeeds.
void send(BubbleTestPhone& phone, const std::string& text) {
  auto& input = phone.scene().inputPanel();
  phone.platform->stage().setKeyboardFocus(&input.inputTextBox());
  input.inputTextBox().typeText(text);
  const auto button = input.sendButton().contentBounds();
  auto& stage = phone.platform->stage();
  stage.touch(engine::TouchPhase::Began, button.x + 2, button.y + 2);
  stage.touch(engine::TouchPhase::Ended, button.x + 2, button.y + 2);
  phone.run();
}

// The row counts messages, not rows of the table, so day separators do not shift it. The whole
// text must match, so a bubble that merely contains the words is not taken for a delivery line.
bool rowHolds(BubbleTestPhone& phone, std::size_t row, const std::string& text) {
  const auto texts = phone.rowTexts(row);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Whether a text of the row ends with the words (the bubble's time stands before them).
bool rowShows(BubbleTestPhone& phone, std::size_t row, const std::string& words) {
  const auto texts = phone.rowTexts(row);
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::string& text) { return text.ends_with(words); });
}

// The delivery line of each message's row, "" where it has none.
std::vector<std::string> lines(BubbleTestPhone& phone) {
  std::vector<std::string> found;
  // A message without a line still adds an empty string, so an index into the result is the index
  // of the message.
  for (std::size_t row = 0; row < phone.scene().messages().size(); ++row) {
    std::string line;
    for (const char* state :
         {"Waiting to send", "Esperando para enviar", "Sending…", "Delivered", "Entregado"}) {
      if (rowHolds(phone, row, state)) line = state;
    }
    found.push_back(line);
  }
  return found;
}

// A switch for the backend's reach, off from the start. The interceptor keeps this object's
// address, so the object must stay in place for as long as requests are served. A nullopt leaves
// the request to the fake backend's usual handling.
struct Offline {
  explicit Offline(BubbleTestPhone& phone) {
    phone.backend.intercept([this](const testing::BackendRequest&) {
      return reachable ? std::nullopt
                       : std::optional<FakeBackend::Reply>(FakeBackend::Reply::networkFailure());
    });
  }
  bool reachable = false;
};

TEST(OutboxRows, EachWaitingTextSaysSoInOrderAndOnlyTheNewestKeepsItsLineOnceTheyWent) {
  const struct {
    const char* lang;
    const char* waiting;
    const char* delivered;
  } cases[] = {{"english", "Waiting to send", "Delivered"},
               {"spanish", "Esperando para enviar", "Entregado"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    BubbleTestPhone phone;
    phone.signInAsParent({1001}, c.lang);
    phone.openAsParent();
    // More than the screen holds, so that the view has an end to keep.
    json earlier = json::array();
    for (int minute = 0; minute < 12; ++minute) {
      earlier.push_back(incomingText("in" + std::to_string(minute), minute, "Hola"));
    }
    phone.answerConversation(earlier, json::array());
    // Comes after the conversation's answer, so the twelve earlier messages load normally and just
    // the new texts meet a dead network.
    Offline offline(phone);
    for (const char* words : {"one", "two", "three"}) {
      send(phone, words);
      phone.backend.serve();
    }
    // Half a second is also less than the outbox's first pause of 2 s, so no new sending starts
    // before the lines are read.
    phone.advance(500);  // the scrolls to the new bubbles
    ASSERT_GE(phone.table().scrollOffset(), phone.table().maxScrollOffset() - 1);
    ASSERT_EQ(phone.scene().messages().size(), 15u);
    ASSERT_EQ(phone.table().numRows(), 16u) << "with their day's separator";
    const auto before = lines(phone);
    // Messages 0 to 11 are the loaded ones, so the three new texts are 12, 13 and 14. The size
    // asserted above keeps the iterator in range.
    EXPECT_EQ(std::vector<std::string>(before.begin() + 12, before.end()),
              (std::vector<std::string>(3, c.waiting)));
    for (std::size_t row = 0; row < 3; ++row) {
      EXPECT_TRUE(rowShows(phone, 12 + row, std::vector<std::string>{"one", "two", "three"}[row]));
    }

    // Must be set before the resume, because a return to the foreground sends at once; set later,
    // that sending would fail and the lines would still say waiting.
    offline.reachable = true;
    phone.platform->events().emitSystem(engine::SystemEvent::Suspend);
    phone.platform->events().emitSystem(engine::SystemEvent::Resume);
    phone.run();
    phone.backend.serve();
    const auto after = lines(phone);
    EXPECT_EQ(std::vector<std::string>(after.begin() + 12, after.end()),
              (std::vector<std::string>{"", "", c.delivered}));
    // Table rows include the separator, so a message's index has to go through rowOfMessage: with
    // one separator on top, message 12 is table row 13.
    EXPECT_DOUBLE_EQ(phone.table().rowHeight(*phone.scene().rowOfMessage(12)),
                     phone.table().rowHeight(*phone.scene().rowOfMessage(13)))
        << "an older row gives up the room of its line";
    // Rows that lose a line make the table shorter and so move its greatest offset, which is why
    // the end is checked again.
    EXPECT_GE(phone.table().scrollOffset(), phone.table().maxScrollOffset() - 1)
        << "the view stays at the end";
  }
}

TEST(OutboxRows, AConversationShownAgainShowsItsWaitingTextsAfterTheLoadedOnes) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  phone.answerEmpty();
  Offline offline(phone);
  send(phone, "one");
  phone.backend.serve();
  send(phone, "two");
  phone.backend.serve();

  // Leaving for another scene and opening the conversation anew makes the view build its rows
  // again, now from the loaded messages and the outbox together.
  phone.platform->scenes().gotoScene("Messages", {engine::SceneEffect::None, 0, {}});
  phone.run();
  phone.openAsParent();
  offline.reachable = true;
  phone.answerConversation(json::array({incomingText("in", 1, "Hi Ana",
                                                     {{"createdAt", "2023-11-13T18:00:00.000Z"},
                                                      {"MDate", "2023-11-13"}})}),
                           json::array());
  // One loaded message and two waiting texts; the count also guards the row indices used below.
  ASSERT_EQ(phone.scene().messages().size(), 3u);
  // The waiting texts, of a day after the loaded one's, stand under their own day's separator.
  ASSERT_EQ(phone.table().numRows(), 5u);
  // The expected rows are: 0 the separator of the 13th, 1 the loaded message, 2 the separator of
  // the 14th, 3 "one", 4 "two". Message 1 is therefore table row 3.
  const auto& rows = phone.scene().rows();
  EXPECT_EQ(rows[0].day, "2023-11-13");
  EXPECT_EQ(rows[2].kind, ConversationRow::Kind::Day);
  EXPECT_EQ(rows[2].day, "2023-11-14");
  EXPECT_EQ(phone.scene().rowOfMessage(1), 3u);
  EXPECT_TRUE(rowShows(phone, 0, "Hi Ana"));
  EXPECT_TRUE(rowShows(phone, 1, "one"));
  EXPECT_TRUE(rowShows(phone, 2, "two"));
  // The backend is reachable by now, but the flag alone tells the outbox nothing, so both texts
  // still wait.
  EXPECT_EQ(lines(phone), (std::vector<std::string>{"", "Waiting to send", "Waiting to send"}));
}

}  // namespace
}  // namespace qmv::scenes
