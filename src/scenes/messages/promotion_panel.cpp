#include "scenes/messages/promotion_panel.h"

#include <algorithm>

#include "app/app.h"
#include "app/daily_promotion.h"
#include "app/panel.h"
#include "app/scroll_note.h"
#include "core/language.h"
#include "engine/graphics.h"
#include "engine/image.h"
#include "engine/platform.h"
#include "engine/scroll_hint.h"
#include "engine/shapes.h"
#include "engine/stage.h"
#include "engine/text.h"
#include "scenes/apps_button/apps_button.h"
#include "scenes/messages/list_rows.h"
#include "scenes/messages/promotion_text.h"
#include "scenes/messages/touch_shield.h"

namespace qmv::scenes {
namespace {

constexpr double kPanelShare = 0.75;
constexpr std::int64_t kSlideMs = 250;
constexpr double kEdgeMargin = 10;
constexpr double kCloseButtonSize = 32;
constexpr double kPictureShare = 0.75;
constexpr double kParagraphShare = 0.9;
constexpr double kParagraphFontShare = 0.045;
constexpr double kSmallestFont = 9;
constexpr double kStoreButtonShare = 0.7;
constexpr double kStoreButtonHeight = 44;
constexpr double kHairline = 1;
const engine::Color kEdgeInk = engine::Color::rgb255(205, 205, 210);

// A reader's scroll moves this much of the box, so that a line cut at its foot shows whole.
constexpr double kReaderPageShare = 0.8;

// The longer language's paragraph must still fit its box on the narrowest phone at the plain
// text size. A reader who asked for larger letters keeps them, and scrolls the paragraph instead.

void fitToHeight(engine::Text& text, double height) {
  if (text.stage().textSize() != engine::kPlainTextSize) return;
  engine::TextStyle style = text.style();
  while (text.height() > height && style.fontSize > kSmallestFont) {
    style.fontSize -= 0.5;
    text.setStyle(style);
  }
}

}  // namespace

PromotionPanel::PromotionPanel(app::App& app, engine::Group& view) : app_(app) {
  auto& platform = app.platform();
  const double width = platform.stage().contentWidth();
  const double height = platform.stage().contentHeight();

  app::PanelOptions options;
  options.location = "bottom";
  options.width = width;
  options.height = height * kPanelShare;
  options.speed = kSlideMs;
  options.inEasing = engine::Easing::OutBack;
  options.outEasing = engine::Easing::OutCubic;
  panel_ = std::make_unique<app::Panel>(view, platform.transitions(), width, height, options);
  buildContents(width, height * kPanelShare);
  group().setVisible(false);
  appsButton_ = &newAppsButton(app, view);
}

PromotionPanel::~PromotionPanel() = default;

engine::Group& PromotionPanel::group() const { return panel_->group(); }

void PromotionPanel::buildContents(double width, double height) {
  engine::Group& group = panel_->group();
  engine::Rect* background = group.newRect(0, 0, width, height);
  background->setAnchor(0, 0);
  background->setFillColor(engine::colors::white);
  shieldTouches(*background);
  // The panel is as white as the list it covers: a hairline marks its top.
  engine::Rect* edge = group.newRect(0, 0, width, kHairline);
  edge->setAnchor(0, 0);
  edge->setFillColor(kEdgeInk);

  // The close button sits in the corner beside the picture, so the picture can start at the top.
  const double pictureWidth = width * kPictureShare;
  const double pictureHeight = pictureWidth / 2;
  const double pictureTop = 2 * kEdgeMargin;
  engine::ImageOptions picture;
  picture.file = "DrovikFeature.png";
  picture.width = pictureWidth;
  picture.height = pictureHeight;
  picture_ = group.newImage(picture);
  picture_->setPosition(width / 2, pictureTop + pictureHeight / 2);

  const engine::Stage& stage = app_.platform().stage();
  const double scale = stage.textScale();
  const double buttonWidth = width * kStoreButtonShare;
  engine::TextOptions label;
  label.width = buttonWidth - 2 * kEdgeMargin;
  label.style = {kStoreButtonHeight * 0.36 * scale, true, engine::TextAlign::Center};
  label.color = engine::colors::white;
  // As high as the longer label of the two languages needs.
  double labelHeight = 0;
  for (const core::Language language : {core::Language::English, core::Language::Spanish}) {
    labelHeight = std::max(
        labelHeight,
        stage.graphics().measureText(storeButtonLabel(language), label.style, label.width).height);
  }
  const double buttonHeight =
      std::max(kStoreButtonHeight * std::min(scale, 1.5), labelHeight + kEdgeMargin);
  const double buttonY =
      height - app_.platform().profile().safeBottom - buttonHeight / 2 - 2 * kEdgeMargin;
  const double paragraphTop = pictureTop + pictureHeight + 2 * kEdgeMargin;
  // Half the panel, as far as a short phone leaves room above the store button.
  paragraphHeight_ = std::min(height / 2, buttonY - buttonHeight / 2 - kEdgeMargin - paragraphTop);

  const double paragraphWidth = width * kParagraphShare;
  paragraphBox_ = group.newGroup();
  paragraphBox_->setPosition((width - paragraphWidth) / 2, paragraphTop);
  paragraphBox_->setClip(engine::Bounds{0, 0, paragraphWidth, paragraphHeight_});
  engine::TextOptions paragraph;
  paragraph.width = paragraphWidth;
  paragraph.style.fontSize = width * kParagraphFontShare * scale;
  paragraph.color = engine::colors::black;
  paragraph_ = paragraphBox_->newText(paragraph);
  paragraph_->setAnchor(0.5, 0);
  paragraph_->setPosition(paragraphWidth / 2, 0);
  // Larger letters may cut the paragraph at the box's foot: the bar tells there is more. It
  // stands in the margin right of the box, clear of the letters.
  const double margin = (width - paragraphWidth) / 2;
  hint_ = std::make_unique<engine::ScrollHint>(group, margin + margin / 2, paragraphTop,
                                               paragraphWidth, paragraphHeight_);
  scrollParagraphWithFinger();

  engine::Rect* face = group.newRect(width / 2, buttonY, buttonWidth, buttonHeight,
                                     std::min(buttonHeight, kStoreButtonHeight) / 2);
  face->setFillColor(kPracticeGreen);
  engine::ImageButtonOptions store;
  store.defaultFile = "empty.png";
  store.width = buttonWidth;
  store.height = buttonHeight;
  store.onRelease = lifetime_.bind([this] { openStorePage(); });
  storeButton_ = group.newImageButton(store);
  storeButton_->setPosition(width / 2, buttonY);
  storeLabel_ = group.newText(label);
  storeLabel_->setPosition(width / 2, buttonY);

  engine::ImageButtonOptions closer;
  closer.defaultFile = "x_btn.png";
  closer.width = kCloseButtonSize;
  closer.height = kCloseButtonSize;
  closer.onRelease = lifetime_.bind([this] { close(); });
  closeButton_ = group.newImageButton(closer);
  closeButton_->setPosition(width - kCloseButtonSize / 2 - kEdgeMargin,
                            kCloseButtonSize / 2 + kEdgeMargin);
}

// A paragraph longer than its box (larger letters) follows a finger or the wheel, within its ends.
void PromotionPanel::scrollParagraphWithFinger() {
  const auto scrollBy = [this](double delta) {
    const double lowest = std::min(0.0, paragraphHeight_ - paragraph_->height());
    paragraph_->setY(std::clamp(paragraph_->y() + delta, lowest, 0.0));
    hint_->update(-paragraph_->y(), paragraph_->height());
  };
  paragraphBox_->setTouchListener([this, scrollBy](const engine::TouchEvent& event) {
    if (event.phase == engine::TouchPhase::Began) {
      dragY_ = event.y;
    } else if (event.phase == engine::TouchPhase::Moved) {
      scrollBy(event.y - dragY_);
      dragY_ = event.y;
    }
    return true;
  });
  paragraphBox_->setWheelListener([scrollBy](double deltaY) {
    scrollBy(-deltaY);
    return true;
  });
  // The paragraph is read as the panel's description: the panel is what a reader scrolls.
  engine::speakAsScrolling(group().accessible(), [this, scrollBy](int direction) {
    scrollBy(-direction * kReaderPageShare * paragraphHeight_);
  });
}

void PromotionPanel::checkToShow() {
  if (app::takeDailyPromotion(app_.profiles(), app_.platform().loop().now())) {
    show();
  } else {
    hide();
  }
}

void PromotionPanel::show() {
  const core::Language language = app_.profiles().view().language;
  paragraph_->setText(promotionParagraph(language));
  engine::TextStyle style = paragraph_->style();
  style.fontSize = app_.platform().stage().contentWidth() * kParagraphFontShare *
                   app_.platform().stage().textScale();
  paragraph_->setStyle(style);
  paragraph_->setY(0);
  fitToHeight(*paragraph_, paragraphHeight_);
  hint_->update(0, paragraph_->height());
  storeLabel_->setText(storeButtonLabel(language));
  closeButton_->accessible().name =
      core::localized(language, "Close", "Cerrar", core::Joiner::Label);
  picture_->accessible().name = core::localized(
      language, "Drovik, therapy games for kids: a smiling orange creature beside letter blocks",
      "Drovik, juegos de terapia para niños: una criatura naranja sonriente junto a bloques de "
      "letras",
      core::Joiner::Message);
  // The panel covers the list as an alert would: a reader's focus goes to it as it slides in and
  // back as it leaves.
  engine::AccessibleTraits& spoken = group().accessible();
  spoken.role = engine::AccessibleRole::Alert;
  spoken.name = "Drovik";
  spoken.description =
      paragraph_->text() + (hint_->scrolls() ? "\n" + app::scrollNote(language) : "");

  group().setVisible(true);
  panel_->show();
  group().toFront();
  shown_ = true;
}

void PromotionPanel::hide() {
  shown_ = false;
  group().toBack();
  group().setVisible(false);
  // Out of sight below the screen too, so that the next showing slides in again.
  panel_->hideAtOnce();
}

void PromotionPanel::close() {
  shown_ = false;
  // Hidden once out of sight, or a reader would still find it (and its focus) below the screen.
  panel_->hide(lifetime_.bind([this] {
    group().toBack();
    group().setVisible(false);
  }));
}

void PromotionPanel::openStorePage() {
  const auto& stores = app_.settings().stores;
  const bool android = app_.platform().profile().platform == "android";
  app_.platform().system().openUrl(android ? stores.androidPromoted : stores.iosPromoted);
  close();
}

}  // namespace qmv::scenes
