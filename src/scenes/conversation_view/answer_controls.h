#pragma once

#include <memory>

namespace qmv::engine {
class Group;
}

namespace qmv::scenes {

struct AnswerContext;
struct LoadedMessage;
struct RowBubble;
struct RowContent;

// The answer controls of a drawn row: confirm/decline for visit confirmations and reminders,
// YES/NO/N/A for survey questions. Only the message's receiver answers it: the one who sent it,
// or wrote it for the practice, sees it without buttons.
void addAnswerControls(engine::Group& row, const RowBubble& bubble, const RowContent& content,
                       const std::shared_ptr<LoadedMessage>& message, const AnswerContext& context);

}  // namespace qmv::scenes
