/*
 * Turns a record's text into what a row draws by rewriting one string in a fixed order.
 * Confirm/decline markers become one-byte marks, the body is cut at a survey marker, and kind
 * labels move to the header. Only then are the marks read and taken out, so the appointments' ends
 * match the body as shown.
 */
#include "scenes/conversation_view/row_content.h"

#include <algorithm>

#include "backend/directory_text.h"
#include "backend/message_kinds.h"
#include "backend/message_record.h"
#include "scenes/conversation_view/shown_text.h"

namespace qmv::scenes {

namespace message = backend::message;

namespace {

// A control character that marks where an appointment's text ends while the body is prepared;
// one arriving in a text is dropped first.
const std::string kAppointmentEnd = "\x1f";

// An empty `what` would match forever. The search resumes after the inserted text, so pieces that
// join up around a removal are not matched: taking "ab" out of "aabb" leaves "ab" and returns 1.
int replaceAll(std::string& text, const std::string& what, const std::string& with) {
  if (what.empty()) return 0;
  int count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
    ++count;
  }
  return count;
}

}  // namespace

int removeAll(std::string& text, const std::string& what) { return replaceAll(text, what, ""); }

RowContent rowContent(const message::Message& record) {
  RowContent row;
  // The header is drawn over the body, so this break keeps the first line free for it.
  row.body = "\r\n";
  appendShownText(row.body, record.text);
  removeAll(row.body, kAppointmentEnd);
  removeAll(row.body, message::kTelMarker);
  removeAll(row.body, message::kTelEnclosure);
  row.appointments =
      static_cast<int>(backend::split(row.body, message::kConfirmDeclineMarker).size()) - 1;
  // Each marker leaves a mark until the body is final, so that the answer rows know where each
  // appointment's text ends as it is shown.
  row.confirmDecline = replaceAll(row.body, message::kConfirmDeclineMarker, kAppointmentEnd) > 0;
  row.declineOnly = removeAll(row.body, message::kDeclineOnlyMarker) > 0;
  row.confirmDecline = row.confirmDecline || row.declineOnly;
  if (row.body.find(message::kSurveyMarker) != std::string::npos) {
    row.surveyQuestion = true;
    const auto pieces = backend::split(row.body, message::kSurveyMarker);
    row.body = pieces.empty() ? std::string() : pieces.front();
  }

  const std::string& dateTime = record.dateTime;
  row.header = dateTime;
  // With several labels, each is taken out and recorded, but the last one found sets the header.
  for (const auto& label : message::kindLabels()) {
    if (removeAll(row.body, std::string(label.found)) == 0) continue;
    row.header = "\n\n" + dateTime + "\n\n" + std::string(label.header);
    row.kindsFound.push_back(label.kind);
  }

  // With | for the mark, "\r\nA|B|" gives "\r\nA" and "\r\nAB": each entry runs from the body's
  // start, without the earlier marks.
  for (auto at = row.body.find(kAppointmentEnd); at != std::string::npos;
       at = row.body.find(kAppointmentEnd, at + 1)) {
    std::string shown = row.body.substr(0, at);
    removeAll(shown, kAppointmentEnd);
    row.shownBeforeMarkers.push_back(std::move(shown));
  }
  removeAll(row.body, kAppointmentEnd);

  const auto found = [&row](message::LabelKind kind) {
    return std::find(row.kindsFound.begin(), row.kindsFound.end(), kind) != row.kindsFound.end();
  };
  // The visit icon needs just its label; the other two also need the record's own flag at 1.
  if (found(message::LabelKind::Appointment) && record.reminder == 1) {
    row.icons.push_back("reminder_icon.png");
  }
  if (found(message::LabelKind::Visit)) row.icons.push_back("visit_icon.png");
  if (found(message::LabelKind::Survey) && record.survey == 1) {
    row.icons.push_back("survey_icon2.png");
  }
  return row;
}

}  // namespace qmv::scenes
