/*
 * Runs one broadcast check as a chain of steps, each started by the answer to the one before: two
 * queries whose records are merged into one list, then the picture downloads, then the change to
 * the broadcast view. The list and the name of the screen to return to travel along in the
 * callbacks, while running_ stays true from whenShown() until the chain hands off or ends with
 * nothing to show.
 */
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
#include "engine/activity_indicator.h"
#include "engine/platform.h"
#include "engine/scenes.h"

namespace qmv::app {
namespace {

using backend::message::Message;

// Every new record of an answer goes in front of the list, once.
void putInFront(std::vector<Broadcast>& list, std::vector<Message>& found) {
  // Seeded from the list, so a record that both queries return is kept once. Each insertion goes
  // to the very front, which turns an answer's order round: a list of X and an answer of A, X, B
  // give B, A, X.
  std::set<std::string> ids;
  for (const auto& broadcast : list) ids.insert(broadcast.message.objectId);
  for (auto& message : found) {
    if (!ids.insert(message.objectId).second) continue;
    list.insert(list.begin(), Broadcast{.message = std::move(message)});
  }
}

}  // namespace

void BroadcastCheck::whenShown(const std::string& prevView) {
  auto& lifecycle = app_.lifecycle();
  if (lifecycle.calledCheckBroadcastMsgs) return;
  app_.platform().activity().setOn(true);
  // Set before the first answer comes, so a second screen shown meanwhile starts no check of its
  // own.
  lifecycle.calledCheckBroadcastMsgs = true;
  lifetime_.renew();
  running_ = true;
  checkBroadcastMessages(false, {}, prevView);
}

void BroadcastCheck::checkBroadcastMessages(bool queriedOnce,
                                            std::vector<Broadcast> allBroadcastMsgs,
                                            const std::string& prevView) {
  const long long parentId = app_.profiles().view().parentID;
  // Without a parent there is no query whose answer could end the check, so it ends here.
  if (parentId <= 0) {
    running_ = false;
    app_.platform().activity().setOn(false);
    return;
  }
  backend::message::queryBroadcasts(
      app_.rest(), parentId,
      core::localDateTextDaysBefore(app_.platform().loop().now(), kWindowDays), queriedOnce,
      lifetime_.bind([this, queriedOnce, list = std::move(allBroadcastMsgs),
                      prevView](backend::Found<Message> found) mutable {
        putInFront(list, found.records);
        // The first answer calls back in with true, the second goes on to the pictures; without
        // the flag the queries would repeat endlessly.
        if (!queriedOnce) {
          checkBroadcastMessages(true, std::move(list), prevView);
          return;
        }
        downloadImages(std::move(list), prevView);
      }));
}

void BroadcastCheck::downloadImages(std::vector<Broadcast> messages, const std::string& prevView) {
  auto& activity = app_.platform().activity();
  std::size_t images = 0;
  for (const auto& broadcast : messages) images += broadcast.message.hasImage();
  if (images == 0) {
    if (messages.empty()) {
      running_ = false;
      activity.setOn(false);
    } else {
      handOff(std::move(messages), prevView);
    }
    return;
  }
  activity.setOn(false);

  // The view comes up once every picture has arrived or been given up: a picture that could not
  // be loaded is marked so and tried again at the next check; the other messages never wait for
  // it longer than its retries take.
  struct Pending {
    std::vector<Broadcast> messages;
    std::size_t left;
  };
  // Shared by the download callbacks, which reach their message by index, so the vector must keep
  // its size and order until the last answer. The count is of pictures: five messages with two
  // pictures start at 2.
  auto pending = std::make_shared<Pending>(Pending{std::move(messages), images});
  const auto folder = app_.device().temporaryDir / ("broadcasts-" + std::to_string(++checks_));
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  std::size_t number = 0;
  for (std::size_t i = 0; i < pending->messages.size(); ++i) {
    if (!pending->messages[i].message.hasImage()) continue;
    const auto path = folder / ("signature" + std::to_string(++number) + ".png");
    app_.rest().download(
        pending->messages[i].message.imgURL, path,
        lifetime_.bind([this, pending, i, path, prevView](const backend::ParseResponse& answer) {
          Broadcast& broadcast = pending->messages[i];
          if (answer.ok()) {
            broadcast.imageFile = path.string();
          } else {
            broadcast.imageFailed = true;
          }
          // Failures count down too: from 2 the first answer leaves 1 and returns, the second
          // reaches 0 and hands off.
          if (--pending->left > 0) return;
          handOff(std::move(pending->messages), prevView);
        }),
        {.retries = kImageRetries});
  }
}

void BroadcastCheck::handOff(std::vector<Broadcast> messages, const std::string& prevView) {
  running_ = false;
  app::ShorthandMessagesParams params{.conversation = {.viewID = backend::message::kOfficeId,
                                                       .viewType = "parent",
                                                       .viewerType = "parent"},
                                      .broadcasts = std::move(messages),
                                      .prevView = prevView};
  engine::SceneChange change{engine::SceneEffect::None, 0, std::move(params)};
  app_.platform().scenes().gotoScene(scene::kShorthandMessages, std::move(change));
}

}  // namespace qmv::app
