/*
 * Joins one day's messages into a single text in the order they were loaded and ends it with the
 * message just sent, which is added without comparing its date.
 */
#include "scenes/conversation_view/transcript.h"

namespace qmv::scenes {

namespace {

void appendLine(std::string& transcript, const std::string& name, const std::string& dateTime,
                const std::string& text) {
  transcript += name + " (" + dateTime + "): " + text;
}

}  // namespace

DayTranscript dayTranscript(const LoadedMessages& messages, const std::string& today,
                            const SentMessage& sent) {
  DayTranscript day;
  for (const auto& loaded : messages) {
    const auto& record = loaded->record;
    if (record.MDate != today) continue;
    appendLine(day.text, record.senderName, record.dateTime, record.text);
    day.text += " - ";
    // An aid of 0 counts as none, so a later message of the day can still supply it.
    if (!day.aid && record.aid != 0) day.aid = record.aid;
  }
  appendLine(day.text, sent.senderName, sent.dateTime, sent.text);
  return day;
}

}  // namespace qmv::scenes
