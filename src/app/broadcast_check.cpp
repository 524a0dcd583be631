#include "app/broadcast_check.h"

#include <filesystem>
#include <memory>
#include <set>

#include "app/app.h"
#include "app/lifecycle.h"
#include "app/scene_names.h"
#include "app/scene_params.h"
#include "backend/message_record.h"
#include "core/local_date.h"
#include "core/record_fields.h"
#include "engine/activity_indicator.h"
#include "engine/platform.h"
#include "engine/scenes.h"

namespace qmv::app {
namespace {

using nlohmann::json;

// Every new record of an answer goes in front of the list, once.
void putInFront(json& list, const std::vector<json>& found) {
  std::set<std::string> ids;
  for (const auto& message : list) ids.insert(core::readText(message, "objectId"));
  for (const auto& message : found) {
    if (!message.is_object()) continue;
    const std::string id = core::readText(message, "objectId");
    if (!ids.insert(id).second) continue;
    list.insert(list.begin(), message);
  }
}

bool isImageMessage(const json& message) { return message.contains("imgFile"); }

}  // namespace

void BroadcastCheck::whenShown(const std::string& prevView) {
  auto& lifecycle = app_.lifecycle();
  if (lifecycle.calledCheckBroadcastMsgs) return;
  app_.platform().activity().setOn(true);
  lifecycle.calledCheckBroadcastMsgs = true;
  lifetime_.renew();
  running_ = true;
  checkBroadcastMessages(false, json::array(), prevView);
}

void BroadcastCheck::checkBroadcastMessages(bool queriedOnce, json allBroadcastMsgs,
                                            const std::string& prevView) {
  const long long parentId = app_.profiles().view().parentID;
  if (parentId <= 0) {
    running_ = false;
    app_.platform().activity().setOn(false);
    return;
  }
  backend::message::queryBroadcasts(
      app_.rest(), parentId,
      core::localDateTextDaysBefore(app_.platform().loop().now(), kWindowDays), queriedOnce,
      lifetime_.bind([this, queriedOnce, list = std::move(allBroadcastMsgs),
                      prevView](backend::Found<json> found) mutable {
        putInFront(list, found.records);
        if (!queriedOnce) {
          checkBroadcastMessages(true, std::move(list), prevView);
          return;
        }
        downloadImages(std::move(list), prevView);
      }));
}

void BroadcastCheck::downloadImages(json messages, const std::string& prevView) {
  auto& activity = app_.platform().activity();
  std::size_t images = 0;
  for (const auto& message : messages) images += isImageMessage(message);
  if (images == 0) {
    if (messages.empty()) {
      running_ = false;
      activity.setOn(false);
    } else {
      handOff(messages, prevView);
    }
    return;
  }
  activity.setOn(false);

  // The view comes up once every picture has arrived or been given up: a picture that could not
  // be loaded is marked so and tried again at the next check; the other messages never wait for
  // it longer than its retries take.
  struct Pending {
    json messages;
    std::size_t left;
  };
  auto pending = std::make_shared<Pending>(Pending{std::move(messages), images});
  const auto folder = app_.device().temporaryDir / ("broadcasts-" + std::to_string(++checks_));
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  std::size_t number = 0;
  for (std::size_t i = 0; i < pending->messages.size(); ++i) {
    if (!isImageMessage(pending->messages[i])) continue;
    const auto path = folder / ("signature" + std::to_string(++number) + ".png");
    app_.rest().download(
        core::readText(pending->messages[i], "imgURL"), path,
        lifetime_.bind([this, pending, i, path, prevView](const backend::ParseResponse& answer) {
          json& message = pending->messages[i];
          if (answer.ok()) {
            message["image"] = {{"file", path.string()}};
          } else {
            message["imageFailed"] = true;
          }
          if (--pending->left > 0) return;
          handOff(pending->messages, prevView);
        }),
        {.retries = kImageRetries});
  }
}

void BroadcastCheck::handOff(const json& messages, const std::string& prevView) {
  running_ = false;
  app::ShorthandMessagesParams params{
      .conversation = {.viewID = backend::message::kOfficeId,
                       .viewType = "parent",
                       .unreadMsgsToPass = {messages.begin(), messages.end()},
                       .viewerType = "parent"},
      .prevView = prevView};
  engine::SceneChange change{engine::SceneEffect::None, 0, std::move(params)};
  app_.platform().scenes().gotoScene(scene::kShorthandMessages, std::move(change));
}

}  // namespace qmv::app
