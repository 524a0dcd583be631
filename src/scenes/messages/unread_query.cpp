#include "scenes/messages/unread_query.h"

#include <algorithm>

#include "core/local_date.h"
#include "core/profile_store.h"
#include "engine/loop.h"

namespace qmv::scenes {
namespace {

constexpr int kWindowDays = 14;

}  // namespace

UnreadQuery::UnreadQuery(backend::RestClient& rest, core::ProfileStore& profiles,
                         engine::Loop& loop)
    : rest_(rest), profiles_(profiles), loop_(loop) {}

void UnreadQuery::getUnreadMessages(std::function<void()> onAnswered) {
  const core::ProfileView user = profiles_.view();
  viewerType_ = user.isParent() ? "parent" : "therapist";
  const long long viewerId = user.isParent() ? user.parentID : user.therapistID;
  queryPage(viewerId, core::localDateTextDaysBefore(loop_.now(), kWindowDays), "",
            std::move(onAnswered));
}

void UnreadQuery::queryPage(long long viewerId, const std::string& windowStart,
                            const std::string& afterObjectId, std::function<void()> onAnswered) {
  backend::message::queryUnreadPage(
      rest_, viewerId, windowStart, afterObjectId,
      lifetime_.bind([this, viewerId, windowStart, onAnswered = std::move(onAnswered)](
                         backend::Found<backend::message::Message> page) mutable {
        const std::string last = page.records.empty() ? "" : page.records.back().objectId;
        for (auto& message : page.records) add(std::move(message));
        if (page.records.size() < backend::message::kUnreadPageSize || last.empty()) {
          if (onAnswered) onAnswered();
          return;
        }
        queryPage(viewerId, windowStart, last, std::move(onAnswered));
      }));
}

void UnreadQuery::add(backend::message::Message message) {
  const std::string& objectId = message.objectId;
  const bool known =
      !objectId.empty() && std::any_of(messages_.begin(), messages_.end(),
                                       [&](const auto& m) { return m.objectId == objectId; });
  if (!known) messages_.insert(messages_.begin(), std::move(message));
}

}  // namespace qmv::scenes
