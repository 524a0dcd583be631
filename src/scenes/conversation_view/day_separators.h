#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/language.h"
#include "scenes/conversation_view/conversation_query.h"

namespace qmv::engine {
class Graphics;
class Group;
}  // namespace qmv::engine

namespace qmv::scenes {

struct ConversationLayout;

// A conversation's table holds two kinds of row: a message, and above the first message of each
// local day, a separator naming that day.
struct ConversationRow {
  enum class Kind { Message, Day };
  Kind kind = Kind::Message;
  std::size_t message = 0;  // a message row: its place among the loaded messages
  std::string day{};        // a separator: the local date ("%Y-%m-%d") of the messages below it
};
using ConversationRows = std::vector<ConversationRow>;

// The local date on which a message was written: its `MDate`, the writer's local date of the
// moment its time stamp (`dateTime`) shows, so that a separator never contradicts the bubbles
// under it; lacking one, its `createdAt` in this phone's local time; a text not stored yet was
// written at `nowMs`.
std::string messageDay(const LoadedMessage& message, std::int64_t nowMs);

// The rows of the loaded messages in their order, a separator above the first of each day. While
// older messages are still to come above them, the first day's separator waits for them
// (rowsAbove places it): that day may begin among them.
ConversationRows conversationRows(const LoadedMessages& messages, std::int64_t nowMs,
                                  bool olderToCome = false);

// The rows of `older`, messages that come above rows already shown whose first message is of
// `shownDay` (none when no message row is shown): a separator above the first of each day, and
// the shown day's separator below them when that day does not begin among them.
ConversationRows rowsAbove(const LoadedMessages& older, std::int64_t nowMs,
                           const std::optional<std::string>& shownDay);

// "Today", "Yesterday", else the date ("Monday, January 4"; with the year when it is not this
// year's), in the language's form; a date in both languages takes a line each, as one line it
// would not fit the row.
std::string dayTitle(const std::string& day, std::int64_t nowMs, core::Language language);

// As high as the title's lines on their pill need.
double dayRowHeight(const ConversationLayout& layout, engine::Graphics& graphics,
                    const std::string& title);
// A separator: the day's title on a light pill in the middle of the row.
void drawDayRow(engine::Group& row, double width, double height, const ConversationLayout& layout,
                const std::string& title);

}  // namespace qmv::scenes
