#pragma once

#include <optional>
#include <string>

#include "scenes/conversation_view/conversation_query.h"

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

}  // namespace qmv::scenes
