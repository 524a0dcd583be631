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

// The Confirm and Decline buttons of a visit confirmation or an appointment reminder: one pair
// for the row, or one per appointment when the text holds several, or a lone Decline. A choice
// is asked again in an alert; a yes is recorded as a `Covid19SigConfirmation`, and only once the
// backend has stored it is the message marked answered (with its linked message), the
// therapist told of an appointment answer, and the row shown answered. The answer is written
// into the loaded message too, so the row drawn again after scrolling shows it.
void addConfirmDeclineControls(engine::Group& row, const RowBubble& bubble,
                               const RowContent& content,
                               const std::shared_ptr<LoadedMessage>& message,
                               const AnswerContext& context);

}  // namespace qmv::scenes
