#include "scenes/conversation_view/transcript.h"

#include <cstdio>
#include <ctime>

#include "backend/records/status_update.h"
#include "core/local_date.h"

namespace qmv::scenes {

namespace {

std::string localTimeText(std::int64_t epochMs, const char* pattern) {
  const std::time_t seconds = static_cast<std::time_t>(epochMs / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, pattern, &local);
  return std::string(text, length);
}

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
    if (!day.aid && record.aid != 0) day.aid = record.aid;
  }
  appendLine(day.text, sent.senderName, sent.dateTime, sent.text);
  return day;
}

std::string utcDatePosted(std::int64_t epochMs) {
  const std::time_t seconds = static_cast<std::time_t>(epochMs / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[48];
  std::snprintf(text, sizeof text, "%d-%02d-%02d %d:%d", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min);
  return text;
}

void saveQVStatusUpdate(backend::RestClient& rest, const core::ProfileView& user,
                        const Conversation& conversation, const LoadedMessages& messages,
                        const SentMessage& sent, std::int64_t nowMs, double currentUpdate) {
  if (!conversation.involvesParent()) return;
  const std::string today = core::localDateText(nowMs);
  const DayTranscript day = dayTranscript(messages, today, sent);
  const std::string clock = localTimeText(nowMs, "%H:%M");
  for (const long long pid : user.pids) {
    backend::status_update::saveTextConvo(rest,
                                          {.pid = pid,
                                           .VDate = today,
                                           .aid = day.aid,
                                           .tid = conversation.partnerId,
                                           .parentID = user.parentID,
                                           .startTime = clock,
                                           .statusUpdate = day.text,
                                           .endTime = clock,
                                           .DatePosted = localTimeText(nowMs, "%Y-%m-%d %H:%M"),
                                           .UTCDatePosted = utcDatePosted(nowMs),
                                           .onUpdate = currentUpdate});
  }
}

}  // namespace qmv::scenes
