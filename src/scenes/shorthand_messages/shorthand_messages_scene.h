#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/scene_params.h"
#include "engine/subscription.h"
#include "scenes/conversation_view/conversation_view.h"

namespace qmv::engine {
class ImageButton;
}

namespace qmv::scenes {

// The broadcast view `ShorthandMessages`: the practice's messages that still need a parent's
// attention, handed over by the broadcast check, in the conversation's rows with their answer
// buttons, a larger font and no input. Its back button, and a trip to the background, return to
// the screen that ran the check. It carries the apps button; the apps promotion waits for the
// conversation list rather than cover the broadcasts.
class ShorthandMessagesScene : public ConversationView {
 public:
  explicit ShorthandMessagesScene(app::App& app);
  ~ShorthandMessagesScene() override;

  void create(engine::Group& view, const std::any& params) override;

  const std::string& prevView() const { return prevView_; }
  engine::ImageButton& appsButton() const { return *appsButton_; }

 private:
  void fillTable(const app::BubbleMessagesParams& params) override;
  const app::BubbleMessagesParams* conversationParams(const std::any& params) override;
  void afterShown() override;
  void goBack() override;
  // The view has nothing to load again: its rows stay, and a new broadcast comes at the next
  // check.
  void onPushWhileShown() override {}
  // The view's own life-cycle listener: a trip to the background goes back.
  void onSystemSHM(engine::SystemEvent event);

  std::string prevView_;
  // As the view was last opened with them: a re-show shows them again.
  std::vector<app::Broadcast> broadcasts_;
  engine::ImageButton* appsButton_ = nullptr;
  engine::Subscription systemEvents_;
};

}  // namespace qmv::scenes
