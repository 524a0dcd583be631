/*
 * Turns a message and the moment its row was drawn into the records that an answer stores.
 * answerRecord() fills the common fields, satApptConfirmation() copies them for one appointment
 * and adds its time, and the last two functions start and update the list of answers in which
 * declines are marked. Appointments count from 1, the vectors from 0.
 */
#include "scenes/conversation_view/answer_records.h"

#include "backend/directory_text.h"
#include "core/local_date.h"

namespace qmv::scenes {

namespace {

constexpr int kNewAnswerArrayLength = 8;
constexpr int kNotAnswered = -1;
constexpr int kDeclined = 0;

}  // namespace

backend::visit_answer::Covid19SigConfirmation answerRecord(const backend::message::Message& message,
                                                           long long viewerId,
                                                           const std::vector<long long>& pids,
                                                           std::int64_t drawnAtMs,
                                                           double currentUpdate) {
  backend::visit_answer::Covid19SigConfirmation record{
      .parentID = viewerId,
      .VDate = message.MDate,
      .dateTime = backend::message::dateTimeText(drawnAtMs),
      .DatePosted = core::localMinuteText(drawnAtMs),
      .CDate = core::localDateText(drawnAtMs),
      .onUpdate = currentUpdate,
  };
  // A pid of 0 or less counts as no patient.
  if (message.pid > 0) {
    record.pid = message.pid;
  } else if (!pids.empty()) {
    record.pid = pids.front();
  }
  return record;
}

std::string appointmentTime(const backend::message::Message& message, int k) {
  const auto times = backend::split(message.apptTime, " and ");
  // "9:00 and 10:30" gives "10:30" for k = 2 and "" for k = 3. A k of 0 would pass the size test
  // and then index outside the vector, hence the first test.
  if (k < 1 || static_cast<std::size_t>(k) > times.size()) return "";
  return times[static_cast<std::size_t>(k) - 1];
}

backend::visit_answer::SatApptConfirmation satApptConfirmation(
    const backend::visit_answer::Covid19SigConfirmation& answerRecord,
    const backend::message::Message& message, int k) {
  return {.parentID = answerRecord.parentID,
          .pid = answerRecord.pid,
          .MDate = message.MDate,
          .dateTime = answerRecord.dateTime,
          .CDate = answerRecord.CDate,
          .apptTime = appointmentTime(message, k),
          .onUpdate = answerRecord.onUpdate};
}

std::vector<long long> startingAnswerArray(const backend::message::Message& message) {
  if (!message.answerArray.empty()) return message.answerArray;
  return std::vector<long long>(kNewAnswerArrayLength, kNotAnswered);
}

void markDeclined(std::vector<long long>& answers, int k) {
  if (k < 1) return;
  while (answers.size() < static_cast<std::size_t>(k)) answers.push_back(kNotAnswered);
  // For k = 5 and three entries, two -1 entries have been appended by now and index 4 becomes 0;
  // the entries before it keep their values.
  answers[static_cast<std::size_t>(k) - 1] = kDeclined;
}

}  // namespace qmv::scenes
