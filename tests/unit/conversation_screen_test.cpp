/*
 * Runs the conversation screen as a parent sees it and checks the texts on it against the requests
 * that go out. Each test opens the conversation, and its query stays open until the test answers
 * or fails it; the same holds for the creation of a sent text, so the states in between can be
 * looked at. Screen texts are found by walking the visible objects, and the delivery line is read
 * from the newest row. Where the wording depends on the language preference, a table of cases runs
 * English, Spanish and the empty preference, which shows both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/scene_params.h"
#include "bubble_test_phone.h"
#include "engine/image.h"
#include "engine/text.h"
#include "engine/text_input.h"
#include "scenes/conversation_view/input_panel.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using testing::BubbleTestPhone;
using testing::incomingText;
using testing::Match;
using testing::outgoingText;

// The visible text of the screen that reads so, or begins so.
const engine::Text* textSaying(BubbleTestPhone& phone, const std::string& text,
                               bool beginning = false) {
  // Walks the tree with a stack from the stage's root. The group added last is searched first, so
  // among several equal texts the one returned need not be the first drawn.
  std::vector<const engine::Group*> groups{&phone.platform->stage().root()};
  while (!groups.empty()) {
    const engine::Group* group = groups.back();
    groups.pop_back();
    for (const auto& child : group->children()) {
      // A hidden group is left out with everything in it, so a text counts as gone once any group
      // around it is hidden.
      if (!child->isVisible()) continue;
      if (auto* g = dynamic_cast<const engine::Group*>(child.get())) groups.push_back(g);
      auto* t = dynamic_cast<const engine::Text*>(child.get());
      // Without `beginning` the whole text must match. A note in both languages is therefore not
      // found by one of its halves, and the language cases tell the three forms apart.
      if (t && (beginning ? t->text().rfind(text, 0) == 0 : t->text() == text)) return t;
    }
  }
  return nullptr;
}

// Opens the conversation with Lucía (12) as the list does, with what `params` adds.
void openWith(BubbleTestPhone& phone, app::BubbleMessagesParams params) {
  // These three are set over whatever the caller passed. 12 is the therapist of the test messages,
  // so the answers belong to this conversation.
  params.viewID = 12;
  params.viewType = "therapist";
  params.viewerType = "parent";
  phone.platform->scenes().gotoScene("BubbleMessages",
                                     {engine::SceneEffect::None, 0, std::move(params)});
  phone.run();
}

void tap(BubbleTestPhone& phone, const engine::DisplayObject& object) {
  // The bounds are read once, before the touch, because the tap may change or remove the object,
  // as it does with the retry button.
  const auto at = object.contentBounds();
  auto& stage = phone.platform->stage();
  stage.touch(engine::TouchPhase::Began, at.x + at.width / 2, at.y + at.height / 2);
  stage.touch(engine::TouchPhase::Ended, at.x + at.width / 2, at.y + at.height / 2);
  phone.run();
}

// Gives the box the focus directly instead of by a tap, then sends with the real button. The
// creation stays open afterwards, until the test accepts, refuses or fails it.
void send(BubbleTestPhone& phone, const std::string& text) {
  auto& input = phone.scene().inputPanel();
  phone.platform->stage().setKeyboardFocus(&input.inputTextBox());
  input.inputTextBox().typeText(text);
  tap(phone, input.sendButton());
}

std::vector<std::string> newestRow(BubbleTestPhone& phone) {
  // Needs at least one loaded message, since the index is the size minus one. A row that is not
  // drawn gives an empty list.
  return phone.rowTexts(phone.scene().messages().size() - 1);
}

// Compares whole texts, so "Delivered" is not found inside a longer line.
bool holds(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(ConversationScreen, TheTopBarNamesThePartnerAndTheChildBesideBack) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  openWith(phone, {.viewName = "Lucía Ramírez", .viewChildren = {"Sofía Peña", "Mateo Peña"}});
  phone.answerEmpty();
  const auto& layout = phone.scene().layout();
  // The bar starts under the status bar, and both texts have to lie between these two heights.
  const double barTop = layout.statusBarHeight, barBottom = barTop + layout.topBarHeight();
  const auto besideBack = [&](const engine::Text& text) {
    // Looked up anew at each call, because the check is used again after the screen has been left
    // and reopened.
    const auto* back = textSaying(phone, "< Back");
    const auto box = text.contentBounds();
    EXPECT_GT(box.x, back->contentBounds().x + back->width()) << text.text();
    EXPECT_LT(box.x + box.width, layout.width) << text.text();
    EXPECT_GE(box.y, barTop) << text.text();
    EXPECT_LE(box.y + box.height, barBottom) << text.text();
  };
  const engine::Text* name = textSaying(phone, "Lucía Ramírez");
  const engine::Text* children = textSaying(phone, "Sofía Peña, Mateo Peña");
  // Stops here if either is missing, as the checks below read through both pointers.
  ASSERT_TRUE(name && children);
  besideBack(*name);
  besideBack(*children);
  // The partner's name stands above the children's.
  EXPECT_LT(name->contentBounds().y, children->contentBounds().y);

  // The next showing names its own partner; a long name takes smaller letters on one line.
  phone.platform->scenes().gotoScene("Messages");
  const std::string office = "Front Office Desk of Tamsorn Therapy Services, Chicago";
  openWith(phone, {.viewName = office});
  phone.answerEmpty();
  // Searched by its beginning, because the drawn name is cut and no longer equals the one passed
  // in.
  const engine::Text* longName = textSaying(phone, "Front Office Desk", true);
  ASSERT_NE(longName, nullptr);
  besideBack(*longName);
  // The ellipsis takes three bytes in UTF-8, hence the last three chars.
  EXPECT_EQ(longName->text().substr(longName->text().size() - 3), "…") << longName->text();
  // The second showing passes no children, so those of the first must not linger.
  EXPECT_EQ(textSaying(phone, "Sofía Peña, Mateo Peña"), nullptr);
}

TEST(ConversationScreen, AnEmptyConversationSaysSoInThePreferencesForm) {
  const struct {
    const char* lang;
    const char* note;
  } cases[] = {{"english", "No messages in the last 14 days"},
               {"spanish", "No hay mensajes de los últimos 14 días"},
               {"", "No messages in the last 14 days\nNo hay mensajes de los últimos 14 días"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    BubbleTestPhone phone;
    phone.signInAsParent({1001}, c.lang);
    phone.openAsParent();
    phone.answerEmpty();
    const engine::Text* note = textSaying(phone, c.note);
    ASSERT_NE(note, nullptr);
    const auto table = phone.table().view().contentBounds();
    // The note has to stand below the table's top edge and so clear of the top bar.
    EXPECT_GT(note->contentBounds().y, table.y);
    // The creation is still unanswered here: the note goes as soon as the text is in the
    // conversation, not when the backend has stored it.
    send(phone, "Hola");
    EXPECT_EQ(textSaying(phone, c.note), nullptr) << "gone with the first text";
  }
}

void failLoad(BubbleTestPhone& phone) {
  // Answers with a page of HTML instead of JSON, as a proxy in front of the backend would, so the
  // screen must cope with a body it cannot read. The query must already be waiting.
  phone.respond(phone.pending(Match::query("Message")), 503,
                "<html><body>503 Service Unavailable</body></html>");
}

TEST(ConversationScreen, AFailedLoadSaysSoInThePreferencesFormAndRetryLoadsAgain) {
  const struct {
    const char* lang;
    const char* note;
    const char* retry;
    const char* empty;
  } cases[] = {
      {"english", "The messages could not be loaded.", "Retry", "No messages in the last 14 days"},
      {"spanish", "No se pudieron cargar los mensajes.", "Reintentar",
       "No hay mensajes de los últimos 14 días"},
      {"", "The messages could not be loaded.\nNo se pudieron cargar los mensajes.",
       "Retry/Reintentar",
       "No messages in the last 14 days\nNo hay mensajes de los últimos 14 días"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    BubbleTestPhone phone;
    phone.signInAsParent({1001}, c.lang);
    phone.openAsParent();
    failLoad(phone);
    const engine::Text* note = textSaying(phone, c.note);
    ASSERT_NE(note, nullptr);
    // Without this check a failure could pass for fourteen days without messages, and the parent
    // would not know to try again.
    EXPECT_EQ(textSaying(phone, c.empty), nullptr) << "a failed load is not an empty one";
    const engine::Text* retry = textSaying(phone, c.retry);
    ASSERT_NE(retry, nullptr);
    EXPECT_GT(retry->contentBounds().y, note->contentBounds().y);

    tap(phone, *retry);
    // The activity indicator shows that the tap began a load, before the answer arrives.
    EXPECT_TRUE(phone.platform->activity().isOn());
    phone.answerConversation(json::array({incomingText("a", 1, "Hola")}), json::array());
    // A load that succeeds takes away both the note and the button.
    EXPECT_EQ(textSaying(phone, c.note), nullptr);
    EXPECT_EQ(textSaying(phone, c.retry), nullptr);
    EXPECT_EQ(phone.scene().messages().size(), 1u);
  }
}

TEST(ConversationScreen, AFailedLoadLoadsAgainOnResumeAndOnAPush) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  failLoad(phone);
  phone.platform->events().emitSystem(engine::SystemEvent::Suspend);
  phone.platform->events().emitSystem(engine::SystemEvent::Resume);
  phone.run();
  ASSERT_TRUE(phone.hasPending(Match::query("Message"))) << "on resume";
  // Fails the second load as well, so that the push is tried from the failed state and not from a
  // loaded one.
  failLoad(phone);
  phone.notify("");
  ASSERT_TRUE(phone.hasPending(Match::query("Message"))) << "on a push, even one without text";
  phone.answerConversation(json::array({incomingText("a", 1, "Hola")}), json::array());
  EXPECT_EQ(phone.scene().messages().size(), 1u);

  // A conversation that loaded stays as it is on resume.
  phone.platform->events().emitSystem(engine::SystemEvent::Suspend);
  phone.platform->events().emitSystem(engine::SystemEvent::Resume);
  phone.run();
  // Only a failed load is repeated on resume; here no query may go out.
  EXPECT_FALSE(phone.hasPending(Match::query("Message")));
}

TEST(ConversationScreen, TheNewestTextTellsHowItFaresAndOneTapSendsItAgainOnce) {
  BubbleTestPhone phone;
  phone.signInAsParent();
  phone.openAsParent();
  phone.answerConversation(json::array({incomingText("in", 1, "Hi Ana")}), json::array());
  // The line tells about the viewer's own texts, so an incoming newest message has none.
  EXPECT_FALSE(holds(newestRow(phone), "Delivered")) << "the partner's newest: no line";

  send(phone, "See you at 4");
  EXPECT_TRUE(holds(newestRow(phone), "Sending…"));
  // The creation's answer alone turns the line to Delivered, before the follow-up requests are
  // answered.
  phone.respond(phone.pending(Match::create("Message")), 201, R"({"objectId":"m1"})");
  EXPECT_TRUE(holds(newestRow(phone), "Delivered"));
  // Hands over the record "qv", which the update counted further down is addressed to.
  phone.answerResults(Match::query("QVStatusUpdate"), json::array({{{"objectId", "qv"}}}));

  send(phone, "And Thursday?");
  // Index 0 is the partner's text, 1 is "See you at 4" and 2 is the new one. The line stands under
  // the newest alone, so row 1 loses it.
  EXPECT_FALSE(holds(phone.rowTexts(1), "Delivered")) << "the line moved to the newest bubble";
  // A 400 is a definite refusal, unlike a lost answer. The text is not tried again by itself but
  // waits for the parent's tap.
  phone.respond(phone.pending(Match::create("Message")), 400,
                R"({"code":142,"error":"the text is longer than 10000 characters"})");
  ASSERT_TRUE(holds(newestRow(phone), "Tap to send again"));
  const std::size_t creations = phone.countSent(Match::create("Message"));

  tap(phone, *textSaying(phone, "Tap to send again"));
  EXPECT_TRUE(holds(newestRow(phone), "Sending…"));
  // Exactly one more than before the tap. After a lost answer a query would come first, as the
  // outbox test below shows.
  EXPECT_EQ(phone.countSent(Match::create("Message")), creations + 1)
      << "a refusal stored nothing: no look-up first";
  tap(phone, *textSaying(phone, "Sending…"));  // a second tap while it goes out sends nothing
  EXPECT_EQ(phone.countSent(Match::create("Message")), creations + 1);
  // The second sending carries the same text as the refused one.
  EXPECT_EQ(phone.backend.open(Match::create("Message")).front().body["text"], "And Thursday?");

  // Counted while the second sending is still open. The push, the copy and the transcript may
  // follow only a stored text, so each must rise by exactly one after the 201 below and not by two
  // for the two attempts.
  const std::size_t pushes = phone.countSent(Match::push());
  const std::size_t copies = phone.countSent(Match::create("Message1"));
  const std::size_t transcripts = phone.countSent(Match::update("QVStatusUpdate", "qv"));
  phone.respond(phone.pending(Match::create("Message")), 201, R"({"objectId":"m2"})");
  EXPECT_EQ(phone.countSent(Match::push()), pushes + 1);
  EXPECT_EQ(phone.countSent(Match::create("Message1")), copies + 1);
  EXPECT_EQ(phone.countSent(Match::update("QVStatusUpdate", "qv")), transcripts + 1);
  EXPECT_TRUE(holds(newestRow(phone), "Delivered"));
  ASSERT_TRUE(phone.shoot("conversation-delivery-iphone"));
}

// The first sending may have been stored though its answer never came (the backend went down
// right after); the outbox's sending again must not store it twice, nor take an equal text sent
// before in the same minute for it. Meanwhile the text waits, in the preference's form.
TEST(ConversationScreen, ATextWhoseAnswerWasLostWaitsAndIsStoredOnceAndAnnouncedOnce) {
  const struct {
    const char* name;
    bool firstStored;
    bool lookupFails;
    const char* lang;
    const char* line;
  } cases[] = {
      {"the first sending was stored, its answer lost", true, false, "english", "Delivered"},
      {"the first sending was not stored", false, false, "spanish", "Entregado"},
      {"the backend cannot say", true, true, "", "Waiting to send/Esperando para enviar"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BubbleTestPhone phone;
    phone.signInAsParent({1001}, c.lang);
    phone.openAsParent();
    phone.answerEmpty();
    send(phone, "Yes");
    // Stores the first "Yes", which leaves an equal text in the backend for the look-up to meet.
    phone.acceptWrites();
    send(phone, "Yes");
    if (c.firstStored) {
      // Puts the open creation's body among the records before the request fails, which is what a
      // backend does that stores a text and then goes down before answering.
      phone.backend.add("Message", phone.backend.open(Match::create("Message")).front().body);
    }
    phone.fail(Match::create("Message"));
    // With the empty preference the expected final line is itself the waiting one, because the
    // failed look-up leaves the text waiting.
    const std::string waiting = std::string(c.lang) == "english"   ? "Waiting to send"
                                : std::string(c.lang) == "spanish" ? "Esperando para enviar"
                                                                   : c.line;
    ASSERT_TRUE(holds(newestRow(phone), waiting));
    const std::size_t creations = phone.countSent(Match::create("Message"));
    const std::size_t pushes = phone.countSent(Match::push());
    const std::size_t copies = phone.countSent(Match::create("Message1"));

    // The outbox tries again after its first pause, and it has to ask before it creates.
    phone.advance(app::Outbox::kFirstPauseMs);
    ASSERT_TRUE(phone.hasPending(Match::query("Message"))) << "first: is it stored already?";
    // Failed before the rest is served, so the outbox gets no word on whether the text is stored
    // and may neither create nor announce it.
    if (c.lookupFails) phone.fail(Match::query("Message"));
    phone.backend.serve();
    phone.run();

    const auto& stored = phone.backend.records("Message");
    EXPECT_EQ(std::count_if(stored.begin(), stored.end(),
                            [](const auto& record) { return record.second["text"] == "Yes"; }),
              2);
    // A text found by the look-up is announced just like one created anew. While its fate is
    // unknown, nobody is told of it.
    const std::size_t announced = c.lookupFails ? 0 : 1;
    EXPECT_EQ(phone.countSent(Match::push()), pushes + announced);
    EXPECT_EQ(phone.countSent(Match::create("Message1")), copies + announced);
    // The count before already holds the failed attempt, so only the case in which nothing was
    // stored and the look-up could say so adds one.
    EXPECT_EQ(phone.countSent(Match::create("Message")),
              creations + (c.firstStored || c.lookupFails ? 0 : 1));
    EXPECT_TRUE(holds(newestRow(phone), c.line));
  }
}

// A therapist who no longer treats the child: the conversation shows the messages and marks them
// read, and in place of the composer says that nothing can be written to them; the next partner
// has the composer back.
TEST(ConversationScreen, AFormerPartnersConversationIsReadButTakesNoNewText) {
  const struct {
    const char* lang;
    const char* note;
  } cases[] = {
      {"english", "This person no longer treats your child and cannot be written to."},
      {"spanish", "Esta persona ya no atiende a su hijo y no se le puede escribir."},
      {"",
       "This person no longer treats your child and cannot be written to.\nEsta persona ya no "
       "atiende a su hijo y no se le puede escribir."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    BubbleTestPhone phone;
    phone.signInAsParent({1001}, c.lang);
    openWith(phone, {.formerPartner = true});
    phone.answerConversation(json::array({incomingText("in", 1, "Hola")}), json::array());
    // This reference is used again after the second showing, so the scene and its panel must live
    // on while the list is shown.
    auto& input = phone.scene().inputPanel();
    EXPECT_NE(textSaying(phone, c.note), nullptr);
    EXPECT_FALSE(input.inputTextField().isVisible());
    EXPECT_FALSE(input.sendButton().isVisible());
    // One batch carries the marks to the backend, and the loaded record below is marked as well
    // without another load.
    EXPECT_EQ(phone.countSent(Match::batch()), 1u);
    EXPECT_EQ(phone.scene().messages().at(0)->record.read, true);

    phone.platform->scenes().gotoScene("Messages", {engine::SceneEffect::None, 0});
    phone.run();
    // The same partner without the flag: the composer's state must follow the parameters of each
    // showing and not stay hidden from the last.
    openWith(phone, {});
    phone.answerEmpty();
    EXPECT_EQ(textSaying(phone, c.note), nullptr);
    EXPECT_TRUE(input.inputTextField().isVisible());
    EXPECT_TRUE(input.sendButton().isVisible());
  }
}

TEST(ConversationScreen, ReadComesFromTheLoadedRecordsAtEachLoad) {
  BubbleTestPhone phone;
  phone.signInAsParent({1001}, "spanish");
  phone.openAsParent();
  // The viewer's text comes a minute after the partner's, which makes it the newest row and the
  // one with the line.
  phone.answerConversation(json::array({incomingText("in", 1, "Hola")}),
                           json::array({outgoingText("out", 2, "¿Mañana?", {{"read", false}})}));
  EXPECT_TRUE(holds(newestRow(phone), "Entregado"));
  phone.notify("lucia sent you a message");  // the partner's phone marked it read meanwhile
  // The push started a new load although the conversation had loaded, which a resume does not do.
  // The same record now comes with read set, and the line turns from Entregado to Leído.
  phone.answerConversation(json::array({incomingText("in", 1, "Hola")}),
                           json::array({outgoingText("out", 2, "¿Mañana?", {{"read", true}})}));
  EXPECT_TRUE(holds(newestRow(phone), "Leído"));
}

}  // namespace
}  // namespace qmv::scenes
