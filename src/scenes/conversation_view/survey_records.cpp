/*
 * Reads the patient ids out of a survey text and builds the record that stores one patient's
 * answer. A caller takes the ids first, then asks for one record per id with the same question and
 * answer. The functions keep no state between calls.
 */
#include "scenes/conversation_view/survey_records.h"

#include <charconv>

#include "backend/directory_text.h"
#include "backend/message_record.h"

namespace qmv::scenes {

namespace {

constexpr long long kFirstOutcomeQuestion = 30;
constexpr int kNotAsked = 6;
constexpr int kSurveyAid = 9;

std::string trimmed(const std::string& text) {
  // Text of blanks alone has no first position, and substr would throw on npos, so it returns
  // early.
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

int boxValue(SurveyAnswer answer) {
  switch (answer) {
    case SurveyAnswer::Yes:
      return 0;
    case SurveyAnswer::No:
      return 1;
    case SurveyAnswer::NotApplicable:
      break;
  }
  return 2;
}

}  // namespace

int questionGroup(long long question) { return question >= kFirstOutcomeQuestion ? 1 : 0; }

std::vector<long long> surveyPatientIds(const std::string& text) {
  std::vector<long long> ids;
  const auto marker = text.find(backend::message::kSurveyMarker);
  if (marker == std::string::npos) return ids;
  // Cut from the marker on, so that "PID:" in the question itself is never taken for the list.
  const auto pieces = backend::split(std::string_view(text).substr(marker), "PID:");
  // Fewer than two pieces means no "PID:" follows the marker. Only the piece after the first one
  // is read, so a second "PID:" would end the list.
  if (pieces.size() < 2) return ids;
  for (const std::string& entry : backend::split(pieces[1], ",")) {
    const std::string id = trimmed(entry);
    long long value = 0;
    // from_chars stops at the first character that is no digit and reports overflow through its
    // error. Checking that it reached the end drops "12a" whole instead of keeping 12. Repeated
    // ids stay repeated.
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
    if (!id.empty() && error == std::errc() && end == id.data() + id.size()) ids.push_back(value);
  }
  return ids;
}

backend::survey_answer::Client2022Survey surveyRecord(
    const backend::visit_answer::Covid19SigConfirmation& answerRecord, long long pid,
    long long question, SurveyAnswer answer, std::size_t questionCount) {
  backend::survey_answer::Client2022Survey record{.answer = answerRecord, .pid = pid};
  for (std::size_t k = 1; k <= questionCount; ++k) {
    // Questions count from 1, so question k lands at index k - 1: question 2 answered No out of 4
    // gives 6, 1, 6, 6. A question outside the range leaves every box at 6.
    record.boxes.push_back(static_cast<long long>(k) == question ? boxValue(answer) : kNotAsked);
  }
  record.qvType = questionGroup(question);
  record.aid = kSurveyAid;
  return record;
}

}  // namespace qmv::scenes
