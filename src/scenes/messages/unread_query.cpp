#include "scenes/messages/unread_query.h"

#include <algorithm>

#include "backend/message_record.h"
#include "backend/rest_client.h"
#include "core/local_date.h"
#include "core/profile_store.h"
#include "core/record_fields.h"
#include "engine/loop.h"

namespace qmv::scenes {
namespace {

constexpr int kWindowDays = 14;
// Parse Server answers 100 records to a query that names no limit; a shorter page is the last.
constexpr std::size_t kPageSize = 100;

}  // namespace

UnreadQuery::UnreadQuery(backend::RestClient& rest, core::ProfileStore& profiles,
                         engine::Loop& loop)
    : rest_(rest), profiles_(profiles), loop_(loop) {}

void UnreadQuery::getUnreadMessages(std::function<void()> onAnswered) {
  const core::ProfileView user = profiles_.view();
  viewerType_ = user.isParent() ? "parent" : "therapist";
  const long long viewerId = user.isParent() ? user.parentID : user.therapistID;
  queryPage({{"parentReceiverID", viewerId},
             {"read", false},
             {"MDate", {{"$gte", core::localDateTextDaysBefore(loop_.now(), kWindowDays)}}}},
            std::move(onAnswered));
}

// Pages follow each other by objectId rather than by a count to skip: a message that is read,
// or one that arrives, between two pages then shifts no other message out of the count.
void UnreadQuery::queryPage(nlohmann::json where, std::function<void()> onAnswered) {
  const nlohmann::json query = {
      {"where", where}, {"order", "objectId"}, {"limit", std::to_string(kPageSize)}};
  rest_.getObjects(
      backend::message::kMessageClass, query,
      lifetime_.bind([this, where = std::move(where), onAnswered = std::move(onAnswered)](
                         const backend::ParseResponse& answer) mutable {
        const nlohmann::json page = answer.resultList();
        for (const auto& message : page) add(message);
        const std::string last = page.empty() ? "" : core::readText(page.back(), "objectId");
        if (page.size() < kPageSize || last.empty()) {
          if (onAnswered) onAnswered();
          return;
        }
        where["objectId"] = {{"$gt", last}};
        queryPage(std::move(where), std::move(onAnswered));
      }));
}

void UnreadQuery::add(const nlohmann::json& message) {
  const auto objectId = core::readText(message, "objectId");
  const bool known =
      !objectId.empty() && std::any_of(messages_.begin(), messages_.end(), [&](const auto& m) {
        return core::readText(m, "objectId") == objectId;
      });
  if (!known) messages_.insert(messages_.begin(), message);
}

}  // namespace qmv::scenes
