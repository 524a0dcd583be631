#pragma once

#include <string>

#include "core/language.h"
#include "scenes/conversation_view/answer_texts.h"
#include "scenes/messages/list_entry.h"
#include "support/answer_finger.h"
#include "support/e2e_phone.h"
#include "support/live_records.h"

namespace qmv::testing {

// The tour's answer steps: Ana answers the demo practice's reminders, visit confirmations and
// survey questions in her conversation with the practice office, once in each language form.
// Each round starts from the messages as seeded, unanswered; what the answers wrote for Lucía is
// removed at the end, and the messages are left unanswered again.
class AnswersTour {
 public:
  // Texts of the demo's answer rows (devserver/seed/90-answers.json), one part of each.
  static constexpr const char* kReminder = "Sofía has speech therapy on Thursday";
  static constexpr const char* kSaturday = "Saturday at 10:00 AM";
  static constexpr const char* kThree = "Please answer each one.";
  static constexpr const char* kVisit1 = "with Lucía today at 3:00 PM";
  static constexpr const char* kVisit2 = "Por favor confirme la visita de Sofía";
  static constexpr const char* kDeclineOnly = "Toque Rechazar";
  static constexpr const char* kSurveyCare = "Does your child enjoy";
  static constexpr const char* kSurveyOutcome = "Would you recommend our practice";

  AnswersTour(LiveBackend& live, E2EPhone& parent)
      : live_(live),
        parent_(parent),
        finger_(live, parent),
        started_(live.client().timestampToISODate()) {}
  ~AnswersTour() {
    removeLiveRecords(live_, "Message", notices());
    removeLiveRecords(live_, "Message1", notices());
    reset();
  }

  // Ana opens the office conversation anew in the language form ("both" for both), every answer row
  // unanswered.
  bool open(const std::string& lang) {
    reset();
    auto& scenes = parent_.platform().scenes();
    if (scenes.currentScene() != "Messages") {
      scenes.gotoScene("Messages", {engine::SceneEffect::None, 0});
    }
    if (!live_.waitUntil([&] { return !scenes.changing(); })) return false;
    auto profile = parent_.profile();
    profile["langPreference"] = lang;
    parent_.app().profiles().saveGameData(profile);
    language_ = core::languageOf(lang);
    return parent_.openConversation(scenes::ListEntry::Type::Therapist, kOffice);
  }

  // The row holding the text, at the bottom of the view.
  bool show(const std::string& part) {
    const auto row = finger_.rowOf(part);
    return row && finger_.show(*row);
  }

  // Taps the nth button with the label on the row; with `yes`, answers its question with yes.
  bool press(const std::string& part, const std::string& label, std::size_t nth = 0) {
    const auto row = finger_.rowOf(part);
    return row && finger_.tap(*row, label, nth);
  }
  bool yes(const std::string& question) {
    return finger_.answer(question, 1) &&
           live_.waitUntil([&] { return !parent_.platform().activity().isOn(); });
  }
  bool confirm(const std::string& part, scenes::ConfirmQuestion question, bool appointment,
               std::size_t nth = 0) {
    return press(part, scenes::confirmButtonText(language_, appointment), nth) &&
           yes(scenes::confirmAlertText(language_, question));
  }
  bool decline(const std::string& part, std::size_t nth = 0) {
    return press(part, scenes::declineButtonText(language_), nth) &&
           yes(scenes::declineAlertText(language_));
  }
  bool survey(const std::string& part, scenes::SurveyAnswer answer) {
    return press(part, scenes::surveyButtonText(language_, answer)) &&
           live_.waitUntil([&] { return !parent_.platform().activity().isOn(); });
  }

  core::Language language() const { return language_; }

 private:
  static constexpr long long kOffice = 156;

  // The messages as seeded: no answer, not read. Only fields a message holds are removed: the
  // backend refuses to remove a column that no message has had yet.
  void reset() {
    const nlohmann::json keys = {
        "answers-reminder",     "answers-saturday",    "answers-three",
        "answers-visit-1",      "answers-visit-2",     "answers-visit-twin",
        "answers-decline-only", "answers-survey-care", "answers-survey-outcome"};
    for (const auto& record : liveRecords(live_, "Message", {{"seedKey", {{"$in", keys}}}})) {
      nlohmann::json unanswered = {{"answered", false}, {"read", false}};
      for (const char* field :
           {"confirmed", "confirmation1", "confirmation2", "confirmation3", "answerArray"}) {
        if (record.contains(field)) unanswered[field] = {{"__op", "Delete"}};
      }
      live_.await([&](auto cb) {
        live_.client().updateObject("Message", record.value("objectId", ""), unanswered, cb);
      });
    }
  }
  // The office's notices to Lucía of Sofía's appointments that the tour's answers wrote.
  nlohmann::json notices() const {
    return {{"senderID", kOffice},
            {"receiverID", 12},
            {"text", {{"$regex", "^Appointment for Sofía Peña on "}}},
            {"seedKey", {{"$exists", false}}},
            {"createdAt", {{"$gte", {{"__type", "Date"}, {"iso", started_}}}}}};
  }

  LiveBackend& live_;
  E2EPhone& parent_;
  AnswerFinger finger_;
  std::string started_;
  core::Language language_ = core::Language::English;
};

}  // namespace qmv::testing
