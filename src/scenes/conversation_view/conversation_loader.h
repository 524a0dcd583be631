#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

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

// Loads one conversation's window, incoming half first, then the outgoing half, each paged
// through to its end. A failed page ends the load as not loaded: a conversation missing a half
// or a page would pass for the whole one. Messages with an image start its download into the
// temporary folder; downloads are not awaited.
class ConversationLoader {
 public:
  using OnImage = std::function<void(LoadedMessage&)>;
  // With true once both halves have answered in full, with false at the first failed page.
  using OnDone = std::function<void(bool loaded)>;

  // Images are shown at their pixel size over the phone's pixel ratio, as the assets are.
  ConversationLoader(backend::RestClient& rest, engine::Graphics& graphics, double pixelRatio,
                     std::filesystem::path temporaryDir);

  // Puts every message taken at the front of `messages` and runs onDone once the load has ended;
  // onImage runs for each image that arrives while the messages are still held.
  // A new load or drop() silences everything of the load before.
  void queryForDay(const Conversation& conversation, const std::string& windowStart,
                   LoadedMessages& messages, OnDone onDone, OnImage onImage);
  void drop();

 private:
  void queryPage(QueryHalf half, int skip);
  void takePage(QueryHalf half, int skip, backend::Found<backend::message::Message> page);
  void finish(bool loaded);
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
  LoadedMessages* messages_ = nullptr;
  OnDone onDone_;
  OnImage onImage_;
  // Renewed with each load, so that the answers of the load before are not heard.
  engine::Lifetime lifetime_;
};

}  // namespace qmv::scenes
