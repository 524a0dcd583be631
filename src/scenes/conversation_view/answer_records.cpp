#include "scenes/conversation_view/answer_records.h"

#include "backend/directory_text.h"
#include "backend/message_record.h"
#include "core/local_date.h"
#include "core/record_fields.h"

namespace qmv::scenes {

namespace {

constexpr int kNewAnswerArrayLength = 8;
constexpr int kNotAnswered = -1;
constexpr int kDeclined = 0;

}  // namespace

backend::visit_answer::Covid19SigConfirmation answerRecord(const nlohmann::json& message,
                                                           long long viewerId,
                                                           const std::vector<long long>& pids,
                                                           std::int64_t drawnAtMs,
                                                           double currentUpdate) {
  backend::visit_answer::Covid19SigConfirmation record{
      .parentID = viewerId,
      .VDate = core::readText(message, "MDate"),
      .dateTime = backend::message::dateTimeText(drawnAtMs),
      .DatePosted = core::localMinuteText(drawnAtMs),
      .CDate = core::localDateText(drawnAtMs),
      .onUpdate = currentUpdate,
  };
  if (const long long pid = core::readId(message, "pid"); pid > 0) {
    record.pid = pid;
  } else if (!pids.empty()) {
    record.pid = pids.front();
  }
  return record;
}

std::string appointmentTime(const nlohmann::json& message, int k) {
  const auto times = backend::split(core::readText(message, "apptTime"), " and ");
  if (k < 1 || static_cast<std::size_t>(k) > times.size()) return "";
  return times[static_cast<std::size_t>(k) - 1];
}

std::string confirmationField(int k) { return "confirmation" + std::to_string(k); }

backend::visit_answer::SatApptConfirmation satApptConfirmation(
    const backend::visit_answer::Covid19SigConfirmation& answerRecord,
    const nlohmann::json& message, int k) {
  return {.parentID = answerRecord.parentID,
          .pid = answerRecord.pid,
          .MDate = core::readText(message, "MDate"),
          .dateTime = answerRecord.dateTime,
          .CDate = answerRecord.CDate,
          .apptTime = appointmentTime(message, k),
          .onUpdate = answerRecord.onUpdate};
}

nlohmann::json startingAnswerArray(const nlohmann::json& message) {
  if (message.is_object() && message.contains("answerArray")) {
    const auto& own = message.at("answerArray");
    if (own.is_array() && !own.empty()) {
      nlohmann::json answers = nlohmann::json::array();
      for (const auto& entry : own) answers.push_back(core::readId(entry));
      return answers;
    }
  }
  return nlohmann::json(std::vector<int>(kNewAnswerArrayLength, kNotAnswered));
}

void markDeclined(nlohmann::json& answers, int k) {
  if (k < 1) return;
  while (answers.size() < static_cast<std::size_t>(k)) answers.push_back(kNotAnswered);
  answers[static_cast<std::size_t>(k) - 1] = kDeclined;
}

}  // namespace qmv::scenes
