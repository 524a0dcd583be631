#pragma once

#include <memory>

namespace qmv::engine {
class Group;
}

namespace qmv::scenes {

struct AnswerContext;
struct LoadedMessage;
struct RowBubble;

// The YES, NO and N/A buttons of a survey question. A press writes one `Client2022Survey` per
// patient named in the text, each just after its `Client2022Survey1` copy, all in one request
// of the backend's batch; only once every record is stored is the message marked answered and read
// and the row shown answered; otherwise the buttons stay and the viewer is told. A text that names
// no patient writes nothing.
void addSurveyControls(engine::Group& row, const RowBubble& bubble,
                       const std::shared_ptr<LoadedMessage>& message, const AnswerContext& context);

}  // namespace qmv::scenes
