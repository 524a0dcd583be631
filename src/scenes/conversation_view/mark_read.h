#pragma once

#include "scenes/conversation_view/conversation.h"
#include "scenes/conversation_view/conversation_query.h"

namespace qmv::backend {
class RestClient;
}

namespace qmv::scenes {

// A message the viewer received and has now seen is marked read, unless it waits for an answer
// (an unanswered survey, reminder, or visit confirmation without image). A missing `read` is not
// unread, and the viewer's own messages are never the viewer's to mark.
bool mayMarkRead(const backend::message::Message& message, long long viewerId);

// Sends `read` true with `onUpdate` for every loaded message that may be marked, in batches; the
// answers are not used and a failure is not retried.
void markReadMsgs(backend::RestClient& rest, const LoadedMessages& messages, long long viewerId,
                  double currentUpdate);

}  // namespace qmv::scenes
