#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backend/records/found_records.h"
#include "engine/lifetime.h"
#include "scenes/conversation_view/conversation.h"
#include "scenes/conversation_view/conversation_query.h"

namespace qmv::backend {
class RestClient;
}
namespace qmv::engine {
class Graphics;
}

namespace qmv::scenes {

// Loads one conversation's window in two parts, both directions in each query. First its newest
// page, so that the conversation's end shows however long it is; then, when the conversation holds
// more than that page, everything older than the newest part, page by page to its end. A failed
// page ends the load as not loaded: a conversation missing a page would pass for the whole one.
// Each message is loaded once. Messages with an image start its download into the temporary
// folder; downloads are not awaited.
class ConversationLoader {
 public:
  using OnImage = std::function<void(LoadedMessage&)>;
  // A part of the conversation, in no order: first its newest messages, then (when `complete` was
  // false) every message older than all of those, with `complete` true.
  using OnPart = std::function<void(LoadedMessages part, bool complete)>;
  // At the first failed page; no part comes after it.
  using OnFailed = std::function<void()>;

  // Images are shown at their pixel size over the phone's pixel ratio, as the assets are.
  ConversationLoader(backend::RestClient& rest, engine::Graphics& graphics, double pixelRatio,
                     std::filesystem::path temporaryDir);

  // onImage runs for each image that arrives while the load's messages are still held.
  // A new load or drop() silences everything of the load before.
  void queryForDay(const Conversation& conversation, const std::string& windowStart, OnPart onPart,
                   OnFailed onFailed, OnImage onImage);
  void drop();

 private:
  // What the conversation holds beyond its newest page: the messages created before the page's
  // oldest one, and those created in the same millisecond that the page did not hold.
  struct Beyond {
    std::string createdUntil;          // the page's oldest `createdAt`
    std::vector<std::string> heldIds;  // the page's messages created then
  };

  void queryNewest();
  void takeNewest(backend::Found<backend::message::Message> page);
  void queryOlder(int skip);
  void takeOlder(int skip, backend::Found<backend::message::Message> page);
  // The conversation's messages of a page, each put at the front of `into`, but those `had`.
  void take(std::vector<backend::message::Message>& records, LoadedMessages& into,
            const Beyond* had);
  // The part that completes the conversation; nothing is handed over after it.
  void handOverLast(LoadedMessages& part);
  void fail();
  // Named after the number of messages loaded once this one is: "signature<n>.png".
  void downloadImage(const std::shared_ptr<LoadedMessage>& message, std::size_t loadedCount);
  std::filesystem::path imageFolder() const;

  backend::RestClient& rest_;
  engine::Graphics& graphics_;
  double pixelRatio_;
  std::filesystem::path temporaryDir_;
  std::uint64_t imageFolderNumber_ = 0;  // names the folder of this load's images
  Conversation conversation_;
  std::string windowStart_;
  Beyond beyond_;
  LoadedMessages newest_;
  LoadedMessages older_;
  std::size_t taken_ = 0;
  OnPart onPart_;
  OnFailed onFailed_;
  OnImage onImage_;
  // Renewed with each load, so that the answers of the load before are not heard.
  engine::Lifetime lifetime_;
};

}  // namespace qmv::scenes
