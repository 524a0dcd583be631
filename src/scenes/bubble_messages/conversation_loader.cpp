/*
 * Loads a conversation's window page by page, the incoming half and then the outgoing one, into a
 * list the caller owns, and calls onDone after the last page. Images download alongside and may
 * arrive after onDone; each is reported through onImage. Every request remembers the load number
 * it was made under, and drop() raises that number, so late answers of an earlier load are
 * ignored.
 */
#include "scenes/bubble_messages/conversation_loader.h"

#include <system_error>

#include "backend/message_record.h"
#include "backend/record_fields.h"
#include "backend/rest_client.h"
#include "engine/graphics.h"
#include "engine/http.h"
#include "engine/log.h"

namespace qmv::scenes {

namespace {

// The image address comes from a record; only a web address is fetched.
bool isWebAddress(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

ConversationLoader::ConversationLoader(backend::RestClient& rest, engine::Http& http,
                                       engine::Graphics& graphics, double pixelRatio,
                                       std::filesystem::path temporaryDir)
    : rest_(rest),
      http_(http),
      graphics_(graphics),
      pixelRatio_(pixelRatio > 0 ? pixelRatio : 1),
      temporaryDir_(std::move(temporaryDir)) {}

void ConversationLoader::queryForDay(const Conversation& conversation,
                                     const std::string& windowStart, LoadedMessages& messages,
                                     std::function<void()> onDone, OnImage onImage) {
  // A new query replaces the one under way, whose onDone then never runs. Only a pointer to
  // `messages` is kept, so the list must live until the load is done or dropped.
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
  // Raised after the folder is removed, since imageFolder() is named by this number.
  ++load_;
  messages_ = nullptr;
  onDone_ = nullptr;
  onImage_ = nullptr;
}

std::filesystem::path ConversationLoader::imageFolder() const {
  return temporaryDir_ / "conversation-images" / std::to_string(load_);
}

void ConversationLoader::queryPage(QueryHalf half, int skip) {
  const auto where = conversationWhere(conversation_, half, windowStart_);
  rest_.getObjects(backend::message::kMessageClass, conversationPageQuery(where, skip),
                   [this, half, skip, load = load_](const backend::ParseResponse& answer) {
                     if (load == load_) takePage(half, skip, answer);
                   });
}

void ConversationLoader::takePage(QueryHalf half, int skip, const backend::ParseResponse& answer) {
  nlohmann::json results = answer.resultList();
  // Counted before filtering, because paging follows what the backend sent: 1000 records of which
  // 990 are kept still make a full page.
  const std::size_t received = results.size();
  // Each taken message goes to the front; gathered first, so the list is shifted only once.
  LoadedMessages taken;
  for (auto& record : results) {
    if (!record.is_object() || !conversation_.belongs(record)) continue;
    auto message = std::make_shared<LoadedMessage>();
    message->record = std::move(record);
    taken.push_back(message);
    if (conversation_.involvesParent() && backend::message::hasImage(message->record)) {
      // The list grows only after the loop, so the sum numbers the file: with 1000 messages
      // loaded, the third one kept here gets signature1003.png.
      downloadImage(message, messages_->size() + taken.size());
    }
  }
  // Inserted in reverse, which equals putting them in front one by one: a, b, c arrive and c, b, a
  // stand before the older entries.
  messages_->insert(messages_->begin(), taken.rbegin(), taken.rend());
  // A failed answer ends its half just as a short page does, and the load goes on to onDone. A
  // half of exactly 1000 records costs one more request.
  const bool fullPage = answer.ok() && received >= kConversationPageSize;
  if (fullPage) {
    queryPage(half, skip + kConversationPageSize);
  } else if (half == QueryHalf::Incoming) {
    queryPage(QueryHalf::Outgoing, 0);
  } else {
    // Moved out before the call, as the callback may start a new query that sets onDone_ again.
    auto done = std::move(onDone_);
    onDone_ = nullptr;
    if (done) done();
  }
}

void ConversationLoader::downloadImage(const std::shared_ptr<LoadedMessage>& message,
                                       std::size_t loadedCount) {
  const std::string url = backend::readText(message->record, "imgURL");
  if (!isWebAddress(url)) return;
  std::error_code ignored;
  std::filesystem::create_directories(imageFolder(), ignored);
  engine::HttpRequest request;
  request.url = url;
  request.downloadPath =
      (imageFolder() / ("signature" + std::to_string(loadedCount) + ".png")).string();
  // The download does not keep its message alive; if the caller has let go of it, the result is
  // ignored.
  std::weak_ptr<LoadedMessage> held = message;
  http_.send(request, [this, held, path = request.downloadPath,
                       load = load_](const engine::HttpEvent& event) {
    if (event.kind != engine::HttpEvent::Kind::Ended || load != load_) return;
    const auto message = held.lock();
    if (!message) return;
    if (event.networkError || event.status != 200) {
      engine::log::info("conversation image not downloaded: " + std::to_string(event.status));
      return;
    }
    const auto size = graphics_.imageSize(path);
    // A file whose size cannot be read leaves the message without an image.
    if (!size) return;
    message->imageFile = path;
    // Pixels become layout units: 600 pixels at a ratio of 3 give 200. The constructor replaces a
    // ratio of 0 or less by 1, so the division holds.
    message->imageWidth = size->width / pixelRatio_;
    message->imageHeight = size->height / pixelRatio_;
    if (onImage_) onImage_(*message);
  });
}

}  // namespace qmv::scenes
