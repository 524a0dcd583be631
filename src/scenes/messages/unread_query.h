#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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

// The `Message` records of the last 14 days that are unread for the signed-in user (parent or
// therapist), newest answer first, as the badges of the conversation list count them.
class UnreadQuery {
 public:
  UnreadQuery(backend::RestClient& rest, core::ProfileStore& profiles, engine::Loop& loop);

  // Runs the query; `onAnswered` follows every answer, also a failed one. Queries may overlap (a
  // push while a refresh is on its way): each message is kept once, by its `objectId`.
  void getUnreadMessages(std::function<void()> onAnswered);

  std::vector<nlohmann::json>& messages() { return messages_; }
  void clear() { messages_.clear(); }
  // "parent" or "therapist", as the last query found the viewer.
  const std::string& viewerType() const { return viewerType_; }

 private:
  void add(const nlohmann::json& message);

  backend::RestClient& rest_;
  core::ProfileStore& profiles_;
  engine::Loop& loop_;
  std::vector<nlohmann::json> messages_;
  std::string viewerType_ = "therapist";
};

}  // namespace qmv::scenes
