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
  queryNewest(QueryHalf::Incoming);
}

void ConversationLoader::drop() {
  // The images of the load before stay on disk only while its rows may show them. A folder per
  // load, because the drawing system keeps an image once read under its file name.
  std::error_code ignored;
  std::filesystem::remove_all(imageFolder(), ignored);
  ++imageFolderNumber_;
  lifetime_.renew();
  for (Beyond& half : beyond_) half = {};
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

void ConversationLoader::queryNewest(QueryHalf half) {
  backend::message::queryConversationNewest(
      rest_, conversationHalf(conversation_, half, windowStart_),
      lifetime_.bind([this, half](backend::Found<backend::message::Message> page) {
        takeNewest(half, std::move(page));
      }));
}

void ConversationLoader::takeNewest(QueryHalf half,
                                    backend::Found<backend::message::Message> page) {
  if (!page.ok) {
    fail();
    return;
  }
  // A page as long as asked for may have more behind it. Its bounds are of every record it holds,
  // taken or not, as the backend counted them.
  if (page.records.size() >= static_cast<std::size_t>(backend::message::kNewestPageSize)) {
    Beyond& more = beyond(half);
    more.any = true;
    more.createdUntil =
        std::min_element(page.records.begin(), page.records.end(),
                         [](const auto& a, const auto& b) { return a.createdAt < b.createdAt; })
            ->createdAt;
    for (const auto& record : page.records) {
      if (record.createdAt == more.createdUntil) more.heldIds.push_back(record.objectId);
    }
  }
  take(page.records, newest_, nullptr);
  if (half == QueryHalf::Incoming) {
    queryNewest(QueryHalf::Outgoing);
  } else {
    showNewest();
  }
}

void ConversationLoader::showNewest() {
  // Only what is newer than the end of every half's page is whole: older messages of a half whose
  // page ended later may be missing, so those wait for the older part.
  std::string newestFrom;
  for (const Beyond& half : beyond_) {
    if (half.any) newestFrom = std::max(newestFrom, half.createdUntil);
  }
  if (newestFrom.empty()) {
    handOverLast(newest_);
    return;
  }
  LoadedMessages shown;
  for (auto& message : newest_) {
    (message->record.createdAt > newestFrom ? shown : older_).push_back(std::move(message));
  }
  newest_.clear();
  // Asked before the newest rows are laid out, so that its answer is on its way meanwhile.
  queryOlder(beyond(QueryHalf::Incoming).any ? QueryHalf::Incoming : QueryHalf::Outgoing, 0);
  // The part may start a load anew, which drops this one's hand-over.
  const OnPart onPart = onPart_;
  if (onPart) onPart(std::move(shown), false);
}

void ConversationLoader::queryOlder(QueryHalf half, int skip) {
  backend::message::queryConversationPage(
      rest_, conversationHalf(conversation_, half, windowStart_, beyond(half).createdUntil), skip,
      lifetime_.bind([this, half, skip](backend::Found<backend::message::Message> page) {
        takeOlder(half, skip, std::move(page));
      }));
}

void ConversationLoader::takeOlder(QueryHalf half, int skip,
                                   backend::Found<backend::message::Message> page) {
  if (!page.ok) {
    fail();
    return;
  }
  const std::size_t received = page.records.size();
  take(page.records, older_, &beyond(half));
  if (received >= static_cast<std::size_t>(backend::message::kConversationPageSize)) {
    queryOlder(half, skip + backend::message::kConversationPageSize);
  } else if (half == QueryHalf::Incoming && beyond(QueryHalf::Outgoing).any) {
    queryOlder(QueryHalf::Outgoing, 0);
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
