/*
 * Turns a message record into what its row shows. Markers are stripped from the text and noted as
 * flags or counts, then the kind labels are taken out and turned into the header, and last the
 * icons are chosen from the kinds found.
 */
#include "scenes/bubble_messages/row_content.h"

#include <algorithm>

#include "backend/directory_text.h"
#include "backend/message_kinds.h"
#include "backend/message_record.h"
#include "backend/record_fields.h"

namespace qmv::scenes {

namespace message = backend::message;

int removeAll(std::string& text, const std::string& what) {
  // An empty `what` would be found at every position and the loop would never end.
  if (what.empty()) return 0;
  int count = 0;
  // The search goes on from the cut, not from the start: taking "ab" out of "aabb" leaves "ab" and
  // returns 1.
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
    text.erase(at, what.size());
    ++count;
  }
  return count;
}

RowContent rowContent(const nlohmann::json& record) {
  RowContent row;
  row.body = "\r\n" + backend::readText(record, "text");
  removeAll(row.body, message::kTelMarker);
  removeAll(row.body, message::kTelEnclosure);
  row.confirmDeclineMarkers = removeAll(row.body, message::kConfirmDeclineMarker);
  row.declineOnly = removeAll(row.body, message::kDeclineOnlyMarker) > 0;
  if (row.body.find(message::kSurveyMarker) != std::string::npos) {
    row.surveyQuestion = true;
    const auto pieces = backend::split(row.body, message::kSurveyMarker);
    // Only the text before the survey marker is shown. The rest is gone before the labels are
    // searched, so a label in it does not count.
    row.body = pieces.empty() ? std::string() : pieces.front();
  }

  const std::string dateTime = backend::readText(record, "dateTime");
  row.header = dateTime;
  for (const auto& label : message::kindLabels()) {
    if (removeAll(row.body, std::string(label.found)) == 0) continue;
    // With several labels in one text, all are removed and recorded, but the header is that of the
    // last match in the order of kindLabels().
    row.header = "\n\n" + dateTime + "\n\n" + std::string(label.header);
    row.kindsFound.push_back(label.kind);
  }

  const auto found = [&row](message::LabelKind kind) {
    return std::find(row.kindsFound.begin(), row.kindsFound.end(), kind) != row.kindsFound.end();
  };
  // The appointment and survey icons also need their field to be 1; a visit gets its icon from the
  // label alone.
  if (found(message::LabelKind::Appointment) && backend::readId(record, "reminder") == 1) {
    row.icons.push_back("reminder_icon.png");
  }
  if (found(message::LabelKind::Visit)) row.icons.push_back("visit_icon.png");
  if (found(message::LabelKind::Survey) && backend::readId(record, "survey") == 1) {
    row.icons.push_back("survey_icon2.png");
  }
  return row;
}

}  // namespace qmv::scenes
