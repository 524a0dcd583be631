#pragma once

#include <string>
#include <vector>

#include "backend/message_kinds.h"
#include "backend/message_record.h"

namespace qmv::scenes {

// What a row shows of a message: the body in the regular font and, laid over it, the header in
// bold. Markers and kind labels are taken out of the body; the answer rows read what is kept
// here of them.
struct RowContent {
  std::string body;
  std::string header;
  std::vector<backend::message::LabelKind> kindsFound;
  // The appointments a text holds: the pieces of the body cut at the confirm/decline marker, less
  // one, so a marker at the very end of a text counts none. With two or more, a pair of buttons
  // follows each appointment's text.
  int appointments = 0;
  // The shown body up to each confirm/decline marker: where each appointment's text ends.
  std::vector<std::string> shownBeforeMarkers;
  // Either confirm/decline marker: the row answers a visit confirmation or a reminder.
  bool confirmDecline = false;
  bool declineOnly = false;
  bool surveyQuestion = false;
  // The icon files at the top of the row, in the order of the labels found.
  std::vector<std::string> icons;
};

RowContent rowContent(const backend::message::Message& message);

// Every occurrence of `what` taken out of `text`; returns how many there were.
int removeAll(std::string& text, const std::string& what);

}  // namespace qmv::scenes
