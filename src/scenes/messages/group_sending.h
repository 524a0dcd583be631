#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/lifetime.h"

namespace qmv::backend {
class RestClient;
}
namespace qmv::engine {
class Loop;
}

namespace qmv::scenes {

// Who a group message is from: the office account's id and user name.
struct GroupSender {
  long long therapistID = 0;
  std::string username;
};

// One group message on its way to its parents, five at a time. A batch is stamped when it starts
// and written half a second later, in one request of the backend's batch: per parent a `Message`;
// then, in a second one, the `Message1` copies of those stored. The next batch starts when every
// parent of this one is done. A parent whose message the backend
// did not store is missed, and the sending goes on with the others. The text is fixed when the
// sending is made, so nothing typed afterwards reaches a parent.
class GroupSending {
 public:
  struct Hooks {
    std::function<void()> onProgress;  // after each parent is reached or missed
    std::function<void()> onFinished;  // once, after the last batch
  };

  GroupSending(backend::RestClient& rest, engine::Loop& loop, double currentUpdate,
               GroupSender sender, std::string text, std::vector<long long> recipients,
               Hooks hooks);

  // Sends the first batch; a sending without recipients is finished at once.
  void start();

  const std::string& text() const { return text_; }
  std::size_t total() const { return recipients_.size(); }
  std::size_t done() const { return reached_.size() + missed_.size(); }
  bool finished() const { return finished_; }
  const std::vector<long long>& missed() const { return missed_; }
  std::size_t reached() const { return reached_.size(); }

 private:
  // The batch that starts at position `startPos` of the recipients, counted from 1.
  void sendGroupMsg(std::size_t startPos);
  void writeBatch(std::size_t startPos, std::size_t count, std::int64_t startedAt);
  void onParentDone(std::size_t nextPos);

  backend::RestClient& rest_;
  engine::Loop& loop_;
  double currentUpdate_;
  GroupSender sender_;
  std::string text_;
  std::vector<long long> recipients_;
  Hooks hooks_;
  std::vector<long long> reached_;
  std::vector<long long> missed_;
  std::size_t batchOpen_ = 0;
  bool finished_ = false;
  engine::Lifetime lifetime_;
};

}  // namespace qmv::scenes
