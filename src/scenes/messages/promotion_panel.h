#pragma once

#include <memory>

#include "engine/lifetime.h"

namespace qmv::app {
class App;
class Panel;
}  // namespace qmv::app
namespace qmv::engine {
class Group;
class Image;
class ImageButton;
class ScrollHint;
class Text;
}  // namespace qmv::engine

namespace qmv::scenes {

// The maker's other apps on the conversation list: the apps button in the bottom-right corner
// opens the maker's page in the phone's store, and at most once a day a panel slides up that
// presents the promoted app Drovik with its picture, a paragraph and a button to its store page.
// Built hidden with the list and kept for the whole run. The panel stays on the list: the
// broadcast view carries the apps button alone, so that nothing covers the messages a parent
// must answer.
class PromotionPanel {
 public:
  PromotionPanel(app::App& app, engine::Group& view);
  ~PromotionPanel();
  PromotionPanel(const PromotionPanel&) = delete;
  PromotionPanel& operator=(const PromotionPanel&) = delete;

  // The daily check: a panel that is due slides in; one that is not is taken away at once, also
  // when it is open.
  void checkToShow();
  // Behind the screen's other content and invisible, at once.
  void hide();
  bool isShown() const { return shown_; }

  engine::ImageButton& appsButton() const { return *appsButton_; }
  engine::ImageButton& storeButton() const { return *storeButton_; }
  engine::ImageButton& closeButton() const { return *closeButton_; }
  engine::Text& paragraph() const { return *paragraph_; }
  // The paragraph's box, which clips it and scrolls it when it is longer.
  engine::Group& paragraphBox() const { return *paragraphBox_; }
  const engine::ScrollHint& paragraphHint() const { return *hint_; }
  engine::Text& storeLabel() const { return *storeLabel_; }
  engine::Group& group() const;

 private:
  void buildContents(double width, double height);
  void scrollParagraphWithFinger();
  void show();
  void close();
  void openStorePage();

  app::App& app_;
  std::unique_ptr<app::Panel> panel_;
  engine::ImageButton* appsButton_ = nullptr;
  engine::ImageButton* storeButton_ = nullptr;
  engine::ImageButton* closeButton_ = nullptr;
  engine::Group* paragraphBox_ = nullptr;
  engine::Text* paragraph_ = nullptr;
  std::unique_ptr<engine::ScrollHint> hint_;
  double dragY_ = 0;
  engine::Image* picture_ = nullptr;
  engine::Text* storeLabel_ = nullptr;
  double paragraphHeight_ = 0;
  bool shown_ = false;
  engine::Lifetime lifetime_;
};

}  // namespace qmv::scenes
