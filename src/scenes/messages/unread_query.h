#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backend/message_record.h"
#include "engine/lifetime.h"

namespace qmv::core {
class ProfileStore;
}
namespace qmv::backend {
class RestClient;
}
namespace qmv::engine {
class Loop;
}

namespace qmv::scenes {

// The messages of the last 14 days that are unread for the signed-in user (parent or
// therapist), newest answer first, as the badges of the conversation list count them.
class UnreadQuery {
 public:
  UnreadQuery(backend::RestClient& rest, core::ProfileStore& profiles, engine::Loop& loop);

  // Runs the query, page after page until the backend has no more; `onAnswered` follows the last
  // page, or a failed one (the pages before it are kept). Queries may overlap (a push while a
  // refresh is on its way): each message is kept once, by its `objectId`.
  void getUnreadMessages(std::function<void()> onAnswered);

  std::vector<backend::message::Message>& messages() { return messages_; }
  void clear() { messages_.clear(); }
  // "parent" or "therapist", as the last query found the viewer.
  const std::string& viewerType() const { return viewerType_; }

 private:
  void queryPage(long long viewerId, const std::string& windowStart,
                 const std::string& afterObjectId, std::function<void()> onAnswered);
  void add(backend::message::Message message);

  backend::RestClient& rest_;
  core::ProfileStore& profiles_;
  engine::Loop& loop_;
  std::vector<backend::message::Message> messages_;
  std::string viewerType_ = "therapist";
  engine::Lifetime lifetime_;
};

}  // namespace qmv::scenes
