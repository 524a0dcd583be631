// The conversation screen as a finger meets it: every control takes a touch in a square of
// 44 points around it, however small it is drawn, on both phones.
#include <gtest/gtest.h>

#include "answer_rows_driver.h"
#include "bubble_test_phone.h"
#include "engine/image.h"
#include "engine/text_input.h"
#include "finger_targets.h"
#include "scenes/conversation_view/input_panel.h"

namespace qmv::scenes {
namespace {

using testing::AnswerPhone;
using testing::FingerTargets;
using testing::Match;

class TouchTargets : public ::testing::TestWithParam<const char*> {};

TEST_P(TouchTargets, EveryControlOfAConversationIsFingerSized) {
  AnswerPhone ana(testing::everyAnswerKind(), "", GetParam());
  auto& table = ana.phone.table();
  FingerTargets targets(ana.phone.platform->stage());
  int checked = 0;
  for (double offset = 0;; offset += table.height() / 2) {
    table.scrollTo(std::min(offset, table.maxScrollOffset()));
    checked += targets.expectFingerSized(ana.phone.platform->stage().root());
    if (offset >= table.maxScrollOffset()) break;
  }
  EXPECT_GT(checked, 15) << "the back button, the composer and the answer buttons";
}

// The send button is drawn as a small dot: a finger a little above it still sends.
TEST_P(TouchTargets, ATouchBesideTheSendButtonSends) {
  testing::BubbleTestPhone phone(GetParam());
  phone.signInAsParent();
  phone.openAsParent();
  phone.answerEmpty();
  auto& input = phone.scene().inputPanel();
  auto& stage = phone.platform->stage();
  stage.setKeyboardFocus(&input.inputTextBox());
  input.inputTextBox().typeText("On our way");
  const auto button = input.sendButton().contentBounds();
  const double x = button.x + button.width / 2 + 12, y = button.y + button.height / 2 - 18;
  stage.touch(engine::TouchPhase::Began, x, y);
  stage.touch(engine::TouchPhase::Ended, x, y);
  phone.run();
  EXPECT_EQ(phone.countSent(Match::create("Message")), 1u);
}

INSTANTIATE_TEST_SUITE_P(BothPhones, TouchTargets, ::testing::Values("iphone", "android"));

}  // namespace
}  // namespace qmv::scenes
