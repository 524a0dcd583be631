#pragma once

#include <string>
#include <vector>

#include "bubble_test_phone.h"
#include "engine/image.h"
#include "engine/shapes.h"
#include "engine/text.h"

namespace qmv::testing {

// Reads and presses the answer controls of a conversation's drawn rows as a finger would: a
// press is a touch that begins and ends on the button, handed to the button itself, so that the
// busy indicator (which takes every touch on the stage) does not hide what the row does.
class AnswerRowsDriver {
 public:
  explicit AnswerRowsDriver(BubbleTestPhone& phone) : phone_(phone) {}

  struct Control {
    engine::ImageButton* button = nullptr;
    engine::Text* label = nullptr;
  };

  // Every button of the row, shown or not, with the label laid over it.
  std::vector<Control> controls(std::size_t row) const {
    std::vector<Control> found;
    const auto& children = group(row).children();
    for (std::size_t i = 0; i + 1 < children.size(); ++i) {
      auto* button = dynamic_cast<engine::ImageButton*>(children[i].get());
      auto* label = dynamic_cast<engine::Text*>(children[i + 1].get());
      if (button && label) found.push_back({button, label});
    }
    return found;
  }
  // The labels of the buttons shown, in drawing order.
  std::vector<std::string> shownButtons(std::size_t row) const {
    std::vector<std::string> labels;
    for (const Control& control : controls(row)) {
      if (control.button->isVisible()) labels.push_back(control.label->text());
    }
    return labels;
  }
  // The status labels shown: centred texts that stand on no button.
  std::vector<const engine::Text*> shownStatus(std::size_t row) const {
    std::vector<const engine::Text*> labels;
    const auto buttons = controls(row);
    for (const auto& child : group(row).children()) {
      const auto* text = dynamic_cast<const engine::Text*>(child.get());
      if (!text || !text->isVisible() || text->style().align != engine::TextAlign::Center) continue;
      bool onButton = false;
      for (const Control& control : buttons) onButton = onButton || control.label == text;
      if (!onButton) labels.push_back(text);
    }
    return labels;
  }
  std::vector<std::string> shownStatusTexts(std::size_t row) const {
    std::vector<std::string> texts;
    for (const auto* label : shownStatus(row)) texts.push_back(label->text());
    return texts;
  }
  engine::Color bubbleFill(std::size_t row) const {
    for (const auto& child : group(row).children()) {
      const auto* rect = dynamic_cast<const engine::Rect*>(child.get());
      if (rect && rect->cornerRadius() == 20) return rect->fillColor();
    }
    ADD_FAILURE() << "row " << row << " has no bubble";
    return engine::colors::transparent;
  }

  // Presses the nth shown button with the label (counted from 0); false when there is none.
  bool press(std::size_t row, const std::string& label, std::size_t nth = 0) {
    for (const Control& control : controls(row)) {
      if (!control.button->isVisible() || control.label->text() != label) continue;
      if (nth-- > 0) continue;
      const auto box = control.button->contentBounds();
      engine::TouchEvent touch;
      touch.x = box.x + box.width / 2;
      touch.y = box.y + box.height / 2;
      touch.phase = engine::TouchPhase::Began;
      control.button->touchListener()(touch);
      touch.phase = engine::TouchPhase::Ended;
      control.button->touchListener()(touch);
      phone_.run();
      return true;
    }
    ADD_FAILURE() << "row " << row << " shows no button " << label;
    return false;
  }
  // The answer's question: its text, and a press of one of its buttons (0 "NO", 1 yes).
  const engine::OpenAlert* question() const {
    static thread_local std::vector<engine::OpenAlert> open;
    open = phone_.alerts();
    return open.empty() ? nullptr : &open.back();
  }
  void choose(int button) {
    const auto* open = question();
    ASSERT_NE(open, nullptr) << "no alert open";
    phone_.platform->alerts().press(open->id, button);
    phone_.run();
  }

 private:
  engine::Group& group(std::size_t row) const {
    engine::Group* drawn = phone_.messageRow(row);
    EXPECT_NE(drawn, nullptr) << "row " << row << " is not drawn";
    return *drawn;
  }

  BubbleTestPhone& phone_;
};

// One row of every kind that has answers: a reminder, a reminder of three appointments, a visit
// confirmation, a decline-only confirmation and a survey question.
inline nlohmann::json everyAnswerKind() {
  const nlohmann::json reminder = {{"reminder", 1},
                                   {"fromTID", 12},
                                   {"ptName", "Sofía Peña"},
                                   {"saturdayReminder", 0},
                                   {"pid", 1001}};
  nlohmann::json single = reminder;
  single["apptTime"] = "Thursday 4:00 PM";
  nlohmann::json several = reminder;
  several["apptTime"] = "Monday 3:30 PM and Wednesday 3:30 PM and Friday 3:30 PM";
  return nlohmann::json::array({
      incomingText("r", 1,
                   "Appointment Reminder/Recordatorio de Cita:\n\n\n\n\nSofía has therapy on "
                   "Thursday at 4:00 PM.\nSofía tiene terapia el jueves a las 4:00 "
                   "PM.\naddconfirmdeclinebuttons",
                   single),
      incomingText("s", 2,
                   "Appointment Reminder:\n\n\n\nMonday at 3:30 PMaddconfirmdeclinebuttons\n\n\n"
                   "Wednesday at 3:30 PMaddconfirmdeclinebuttons\n\n\nFriday at 3:30 "
                   "PMaddconfirmdeclinebuttons\n\n\nReply here with any questions.",
                   several),
      incomingText("v", 3,
                   "Visit Confirmation/Confirmación de Visita:\n\n\n\n\nPlease confirm today's "
                   "visit with Sofía.\nPor favor confirme la visita de hoy.\n"
                   "addconfirmdeclinebuttons",
                   {{"signatureConfirmation", 2}}),
      incomingText("d", 4,
                   "Confirmación de Visita:\n\n\n\n¿Asistió Sofía a su visita de hoy?\n"
                   "adddeclinebuttononly",
                   {{"signatureConfirmation", 2}}),
      incomingText("q", 5,
                   "Survey Question/Pregunta de encuesta:\n\n\n\n\nDoes your child enjoy the "
                   "therapy sessions?\n¿Disfruta su hijo(a) las sesiones de terapia?\n"
                   "addSurveyQuestionPID:1001",
                   {{"survey", 1}, {"questionID", 9}}),
  });
}

// Ana's conversation with Lucía, its messages kept by the fake backend.
struct AnswerPhone {
  explicit AnswerPhone(const nlohmann::json& messages, const std::string& lang = "english",
                       const std::string& device = "iphone")
      : phone(device) {
    phone.signInAsParent({1001}, lang);
    for (const auto& message : messages) phone.backend.add("Message", message);
    phone.openAsParent();
    phone.backend.serve(Match::query("Message"));
  }
  // Answers the open question with yes and lets the backend store what follows.
  void yes() {
    rows.choose(1);
    phone.backend.serve(Match::writes());
  }
  const nlohmann::json& stored(const std::string& cls, const std::string& id) {
    return phone.backend.records(cls).at(id);
  }
  std::vector<BackendRequest> sent(const Match& match) const { return phone.backend.sent(match); }

  BubbleTestPhone phone;
  AnswerRowsDriver rows{phone};
};

}  // namespace qmv::testing
