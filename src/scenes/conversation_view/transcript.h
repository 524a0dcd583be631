#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/profile_view.h"
#include "scenes/conversation_view/conversation.h"
#include "scenes/conversation_view/conversation_query.h"

namespace qmv::backend {
class RestClient;
}

namespace qmv::scenes {

// The last text sent, as the transcript names it.
struct SentMessage {
  std::string text;
  std::string senderName;
  std::string dateTime;
  std::string mDate;
  std::optional<long long> pid;
};

struct DayTranscript {
  std::string text;
  // The first `aid` among the day's messages: it ties the day's status record.
  std::optional<long long> aid;
};

// The day's loaded messages (those whose `MDate` is today), each as "name (time): text - ",
// then the text just sent.
DayTranscript dayTranscript(const LoadedMessages& messages, const std::string& today,
                            const SentMessage& sent);

// UTC as "%Y-%m-%d %H:%M" with a zero only before a one-digit month or day: 5 March 2024,
// 09:05 UTC is "2024-03-05 9:5".
std::string utcDatePosted(std::int64_t epochMs);

// Writes the day's transcript of a parent's conversation to `QVStatusUpdate`, one record per
// patient of the profile: each record found for the patient, the day and the conversation is
// updated, and one is created when none is found. A failed query writes nothing for its patient.
void saveQVStatusUpdate(backend::RestClient& rest, const core::ProfileView& user,
                        const Conversation& conversation, const LoadedMessages& messages,
                        const SentMessage& sent, std::int64_t nowMs, double currentUpdate);

}  // namespace qmv::scenes
