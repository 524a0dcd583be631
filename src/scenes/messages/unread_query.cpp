#include "scenes/messages/unread_query.h"

#include <algorithm>

#include "backend/message_record.h"
#include "backend/record_fields.h"
#include "backend/rest_client.h"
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
  const auto profile = profiles_.loadGameData();
  const long long parentId = backend::readId(profile, "parentID");
  viewerType_ = parentId > 0 ? "parent" : "therapist";
  const long long viewerId = parentId > 0 ? parentId : backend::readId(profile, "therapistID");
  const nlohmann::json where = {
      {"parentReceiverID", viewerId},
      {"read", false},
      {"MDate", {{"$gte", core::localDateTextDaysBefore(loop_.now(), kWindowDays)}}}};
  rest_.getObjects(
      backend::message::kMessageClass, {{"where", where}},
      [this, onAnswered = std::move(onAnswered)](const backend::ParseResponse& answer) {
        for (const auto& message : answer.resultList()) add(message);
        if (onAnswered) onAnswered();
      });
}

void UnreadQuery::add(const nlohmann::json& message) {
  const auto objectId = backend::readText(message, "objectId");
  const bool known =
      !objectId.empty() && std::any_of(messages_.begin(), messages_.end(), [&](const auto& m) {
        return backend::readText(m, "objectId") == objectId;
      });
  if (!known) messages_.insert(messages_.begin(), message);
}

}  // namespace qmv::scenes
