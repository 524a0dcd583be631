#include "scenes/conversation_view/conversation_loader.h"

#include <algorithm>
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
                                     const std::string& windowStart, OnPart onPart,
                                     OnFailed onFailed, OnImage onImage) {
  drop();
  conversation_ = conversation;
  windowStart_ = windowStart;
  onPart_ = std::move(onPart);
  onFailed_ = std::move(onFailed);
  onImage_ = std::move(onImage);
  queryNewest();
}

void ConversationLoader::drop() {
  // The images of the load before stay on disk only while its rows may show them. A folder per
  // load, because the drawing system keeps an image once read under its file name.
  std::error_code ignored;
  std::filesystem::remove_all(imageFolder(), ignored);
  ++imageFolderNumber_;
  lifetime_.renew();
  beyond_ = {};
  newest_.clear();
  older_.clear();
  taken_ = 0;
  onPart_ = nullptr;
  onFailed_ = nullptr;
  onImage_ = nullptr;
}

std::filesystem::path ConversationLoader::imageFolder() const {
  return temporaryDir_ / "conversation-images" / std::to_string(imageFolderNumber_);
}

void ConversationLoader::queryNewest() {
  backend::message::queryConversationNewest(
      rest_, conversationWindow(conversation_, windowStart_),
      lifetime_.bind(
          [this](backend::Found<backend::message::Message> page) { takeNewest(std::move(page)); }));
}

void ConversationLoader::takeNewest(backend::Found<backend::message::Message> page) {
  if (!page.ok) {
    fail();
    return;
  }
  // A page shorter than asked for is the whole conversation.
  if (page.records.size() < static_cast<std::size_t>(backend::message::kNewestPageSize)) {
    take(page.records, newest_, nullptr);
    handOverLast(newest_);
    return;
  }
  // A full page may have more behind it, also in its oldest moment. Its bounds are of every
  // record it holds, taken or not, as the backend counted them.
  beyond_.createdUntil =
      std::min_element(page.records.begin(), page.records.end(), [](const auto& a, const auto& b) {
        return a.createdAt < b.createdAt;
      })->createdAt;
  for (const auto& record : page.records) {
    if (record.createdAt == beyond_.createdUntil) beyond_.heldIds.push_back(record.objectId);
  }
  take(page.records, newest_, nullptr);
  // Only what is newer than the page's oldest moment is whole: that moment's messages wait for
  // the older part, which holds the rest of them.
  LoadedMessages shown;
  for (auto& message : newest_) {
    (message->record.createdAt > beyond_.createdUntil ? shown : older_)
        .push_back(std::move(message));
  }
  newest_.clear();
  // Asked before the newest rows are laid out, so that its answer is on its way meanwhile.
  queryOlder(0);
  // The part may start a load anew, which drops this one's hand-over.
  const OnPart onPart = onPart_;
  if (onPart) onPart(std::move(shown), false);
}

void ConversationLoader::queryOlder(int skip) {
  backend::message::queryConversationPage(
      rest_, conversationWindow(conversation_, windowStart_, beyond_.createdUntil), skip,
      lifetime_.bind([this, skip](backend::Found<backend::message::Message> page) {
        takeOlder(skip, std::move(page));
      }));
}

void ConversationLoader::takeOlder(int skip, backend::Found<backend::message::Message> page) {
  if (!page.ok) {
    fail();
    return;
  }
  const std::size_t received = page.records.size();
  take(page.records, older_, &beyond_);
  if (received >= static_cast<std::size_t>(backend::message::kConversationPageSize)) {
    queryOlder(skip + backend::message::kConversationPageSize);
  } else {
    handOverLast(older_);
  }
}

void ConversationLoader::handOverLast(LoadedMessages& part) {
  auto onPart = std::move(onPart_);
  onPart_ = nullptr;
  if (onPart) onPart(std::move(part), true);
}

void ConversationLoader::take(std::vector<backend::message::Message>& records, LoadedMessages& into,
                              const Beyond* had) {
  // Each taken message goes to the front; gathered first, so the list is shifted only once.
  LoadedMessages taken;
  taken.reserve(records.size());
  for (auto& record : records) {
    if (!conversation_.belongs(record)) continue;
    if (had && record.createdAt == had->createdUntil &&
        std::find(had->heldIds.begin(), had->heldIds.end(), record.objectId) !=
            had->heldIds.end()) {
      continue;
    }
    auto message = std::make_shared<LoadedMessage>();
    message->record = std::move(record);
    taken.push_back(message);
    ++taken_;
    if (conversation_.involvesParent() && message->record.hasImage()) {
      downloadImage(message, taken_);
    }
  }
  into.insert(into.begin(), taken.rbegin(), taken.rend());
}

void ConversationLoader::fail() {
  engine::log::warn("conversation not loaded");
  auto failed = std::move(onFailed_);
  onPart_ = nullptr;
  onFailed_ = nullptr;
  if (failed) failed();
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
