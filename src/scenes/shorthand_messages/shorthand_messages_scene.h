#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/subscription.h"
#include "scenes/bubble_messages/bubble_messages_scene.h"

namespace qmv::scenes {

class PromotionPanel;

// The broadcast view `ShorthandMessages`: the practice's messages that still need a parent's
// attention, handed over by the broadcast check, in the conversation's rows with their answer
// buttons, a larger font and no input. Its back button, and a trip to the background, return to
// the screen that ran the check.
class ShorthandMessagesScene : public BubbleMessagesScene {
 public:
  static constexpr std::int64_t kPromotionDelayMs = 1000;

  explicit ShorthandMessagesScene(app::App& app);
  ~ShorthandMessagesScene() override;

  void create(engine::Group& view, const nlohmann::json& params) override;

  const std::string& prevView() const { return prevView_; }
  PromotionPanel& promotion() const { return *promotion_; }

 private:
  void fillTable(const nlohmann::json& params) override;
  void afterShown() override;
  void goBack() override;
  // The view has nothing to load again: its rows stay, and a new broadcast comes at the next
  // check.
  void onPushWhileShown() override {}
  void onSystemSHM(engine::SystemEvent event);

  std::string prevView_;
  std::unique_ptr<PromotionPanel> promotion_;
  engine::Subscription systemEvents_;
};

}  // namespace qmv::scenes
