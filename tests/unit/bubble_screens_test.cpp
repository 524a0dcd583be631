// Pictures of the conversation screen for a person to look at, in /tmp/qmv-shots.
#include <gtest/gtest.h>

#include "bubble_test_phone.h"
#include "engine/text_input.h"
#include "scenes/conversation_view/input_panel.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using testing::BubbleTestPhone;
using testing::incomingText;
using testing::Match;
using testing::outgoingText;

// Rows in rising order of their second argument, 1 to 11, so that one scroll from top to end
// passes plain text, a reminder, a survey question, visit confirmations with the values 2 and 1,
// and a long outgoing text that has to wrap. The marks around the phone number and the button
// words at the ends are part of the stored text.
json everyKind() {
  return json::array({
      incomingText(
          "t1", 1,
          "Hi Ana! Sofía did great today. Call me at tel:!!!555-0142!!! if you have questions."),
      incomingText("r1", 3,
                   "Appointment Reminder/Recordatorio de Cita:\n\n\n\n\nSofía has therapy on "
                   "Thursday at 4:00 PM.addconfirmdeclinebuttons",
                   {{"reminder", 1}, {"apptTime", "Thursday 4:00 PM"}}),
      incomingText("v1", 5,
                   "Visit Confirmation/Confirmación de Visita:\n\n\n\n\nPlease confirm today's "
                   "visit.addconfirmdeclinebuttons",
                   {{"signatureConfirmation", 2}}),
      incomingText("s1", 7,
                   "Survey Question/Pregunta de encuesta:\n\n\n\n\nAre you happy with Sofía's "
                   "progress?addSurveyQuestionPID:1001",
                   {{"survey", 1}, {"questionID", 1}}),
      incomingText("sig", 9, "Visit Confirmation:\n\n\n\nSigned for today's visit.",
                   {{"signatureConfirmation", 1},
                    {"imgFile", {{"name", "sig.png"}}},
                    {"imgURL", "http://files.test/sig.png"}}),
      outgoingText("o1", 11,
                   "Thank you! She has been practising the new words every evening at home, and "
                   "her big brother joins in. We will see you on Thursday; she asked whether she "
                   "may bring her favourite book to read to you."),
  });
}

// Takes a phone that has not signed in yet. The rows are answered before the download is looked
// up, since the image's address reaches the screen only with the row `sig`.
void showConversation(BubbleTestPhone& phone, const std::string& lang) {
  phone.signInAsParent({1001}, lang);
  phone.openAsParent();
  phone.answerResults(Match::query("Message"), everyKind());
  const auto download = phone.pending({"GET", "http://files.test/sig.png"});
  // The 200 below has an empty body: the picture itself is the file at `downloadPath`, so it must
  // lie there before the answer. `copy_file` throws if the target already exists.
  for (const auto& sent : phone.http.requests()) {
    if (sent.id == download) {
      std::filesystem::copy_file(
          std::string(QMV_SOURCE_DIR) + "/devserver/seed/files/signature.png",
          sent.request.downloadPath);
    }
  }
  phone.respond(download, 200, "");
}

TEST(BubbleScreens, ConversationInEachLanguageAndWhileTexting) {
  // The language is fixed at sign-in, so each one gets its own phone. The empty language is called
  // "both" in the picture's name.
  for (const std::string lang : {"english", "spanish", ""}) {
    BubbleTestPhone phone;
    showConversation(phone, lang);
    phone.table().scrollTo(0);
    const std::string name = lang.empty() ? "both" : lang;
    EXPECT_TRUE(phone.shoot("conversation-" + name + "-top"));
    phone.table().scrollTo(phone.table().maxScrollOffset());
    EXPECT_TRUE(phone.shoot("conversation-" + name + "-end"));
  }
  BubbleTestPhone phone;
  showConversation(phone, "english");
  auto& input = phone.scene().inputPanel();
  const auto field = input.inputTextField().contentBounds();
  // Began and Ended at one point make a tap. Time has to pass after it before the box is typed
  // into, and again before the picture.
  phone.platform->stage().touch(engine::TouchPhase::Began, field.x + 10, field.y + 5);
  phone.platform->stage().touch(engine::TouchPhase::Ended, field.x + 10, field.y + 5);
  phone.advance(500);
  input.inputTextBox().typeText("See you Thursday!");
  phone.advance(300);
  EXPECT_TRUE(phone.shoot("conversation-texting"));
}

}  // namespace
}  // namespace qmv::scenes
