#include "scenes/conversation_view/conversation_loader.h"

#include <system_error>

#include "backend/message_record.h"
#include "backend/rest_client.h"
#include "engine/graphics.h"
#include "engine/log.h"

namespace qmv::scenes {

ConversationLoader::ConversationLoader(backend::RestClient& rest, engine::Graphics& graphics,
                                       double pixelRatio, std::filesystem::path temporaryDir)
    : rest_(rest),
      graphics_(graphics),
      pixelRatio_(pixelRatio > 0 ? pixelRatio : 1),
      temporaryDir_(std::move(temporaryDir)) {}

void ConversationLoader::queryForDay(const Conversation& conversation,
                                     const std::string& windowStart, LoadedMessages& messages,
                                     OnDone onDone, OnImage onImage) {
  drop();
  conversation_ = conversation;
  windowStart_ = windowStart;
  messages_ = &messages;
  onDone_ = std::move(onDone);
  onImage_ = std::move(onImage);
  queryPage(QueryHalf::Incoming, 0);
}

void ConversationLoader::drop() {
  // The images of the load before stay on disk only while its rows may show them. A folder per
  // load, because the drawing system keeps an image once read under its file name.
  std::error_code ignored;
  std::filesystem::remove_all(imageFolder(), ignored);
  ++imageFolderNumber_;
  lifetime_.renew();
  messages_ = nullptr;
  onDone_ = nullptr;
  onImage_ = nullptr;
}

std::filesystem::path ConversationLoader::imageFolder() const {
  return temporaryDir_ / "conversation-images" / std::to_string(imageFolderNumber_);
}

void ConversationLoader::queryPage(QueryHalf half, int skip) {
  backend::message::queryConversationPage(
      rest_, conversationHalf(conversation_, half, windowStart_), skip,
      lifetime_.bind([this, half, skip](backend::Found<backend::message::Message> page) {
        takePage(half, skip, std::move(page));
      }));
}

void ConversationLoader::takePage(QueryHalf half, int skip,
                                  backend::Found<backend::message::Message> page) {
  if (!page.ok) {
    engine::log::warn("conversation not loaded");
    finish(false);
    return;
  }
  const std::size_t received = page.records.size();
  // Each taken message goes to the front; gathered first, so the list is shifted only once.
  LoadedMessages taken;
  taken.reserve(received);
  for (auto& record : page.records) {
    if (!conversation_.belongs(record)) continue;
    auto message = std::make_shared<LoadedMessage>();
    message->record = std::move(record);
    taken.push_back(message);
    if (conversation_.involvesParent() && message->record.hasImage()) {
      downloadImage(message, messages_->size() + taken.size());
    }
  }
  messages_->insert(messages_->begin(), taken.rbegin(), taken.rend());
  if (received >= static_cast<std::size_t>(backend::message::kConversationPageSize)) {
    queryPage(half, skip + backend::message::kConversationPageSize);
  } else if (half == QueryHalf::Incoming) {
    queryPage(QueryHalf::Outgoing, 0);
  } else {
    finish(true);
  }
}

void ConversationLoader::finish(bool loaded) {
  auto done = std::move(onDone_);
  onDone_ = nullptr;
  if (done) done(loaded);
}

void ConversationLoader::downloadImage(const std::shared_ptr<LoadedMessage>& message,
                                       std::size_t loadedCount) {
  std::error_code ignored;
  std::filesystem::create_directories(imageFolder(), ignored);
  const std::filesystem::path path =
      imageFolder() / ("signature" + std::to_string(loadedCount) + ".png");
  std::weak_ptr<LoadedMessage> held = message;
  rest_.download(message->record.imgURL, path,
                 lifetime_.bind([this, held, path](const backend::ParseResponse& answer) {
                   const auto message = held.lock();
                   if (!message) return;
                   if (!answer.ok()) {
                     engine::log::info("conversation image not downloaded: " +
                                       std::to_string(answer.httpStatusCode));
                     return;
                   }
                   const auto size = graphics_.imageSize(path.string());
                   if (!size) return;
                   message->imageFile = path.string();
                   message->imageWidth = size->width / pixelRatio_;
                   message->imageHeight = size->height / pixelRatio_;
                   if (onImage_) onImage_(*message);
                 }));
}

}  // namespace qmv::scenes
