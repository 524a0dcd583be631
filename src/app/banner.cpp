#include "app/banner.h"

#include <vector>

#include "app/panel.h"
#include "engine/accessibility.h"
#include "engine/display_object.h"
#include "engine/graphics.h"
#include "engine/platform.h"
#include "engine/shapes.h"
#include "engine/text.h"

namespace qmv::app {
namespace {

constexpr double kCardHeight = 64;
constexpr double kMargin = 8;
constexpr double kInset = 12;
constexpr double kCornerRadius = 12;
constexpr std::int64_t kSlideMs = 250;
// iOS keeps the status bar's strip clear, as the list's top does.
constexpr double kIosStatusBarShare = 1.0 / 21;
const engine::Color kCardInk = engine::Color::rgb255(40, 44, 52);
const engine::Color kTitleInk = engine::colors::white;
const engine::Color kLineInk = engine::Color::rgb255(220, 224, 230);

// The text cut, at a character's start, to what fits one line of `width`, "…" after what is cut.
// A search over the characters' starts: a line may be a text of thousands of characters.
std::string fitted(engine::Graphics& graphics, const std::string& text,
                   const engine::TextStyle& style, double width) {
  if (graphics.measureText(text, style, 0).width <= width) return text;
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  const auto fits = [&](std::size_t characters) {
    return graphics.measureText(text.substr(0, starts[characters]) + "…", style, 0).width <= width;
  };
  std::size_t shown = 0, tooMany = starts.size();  // fits(shown); tooMany never does
  while (tooMany - shown > 1) {
    const std::size_t middle = shown + (tooMany - shown) / 2;
    (fits(middle) ? shown : tooMany) = middle;
  }
  return text.substr(0, starts.empty() ? 0 : starts[shown]) + "…";
}

}  // namespace

Banner::Banner(engine::Platform& platform) : platform_(platform) {}

Banner::~Banner() = default;

engine::Group* Banner::view() const { return panel_ ? &panel_->group() : nullptr; }

void Banner::build() {
  auto& stage = platform_.stage();
  const double width = stage.contentWidth();
  const double top = stage.profile().platform == "ios" ? stage.contentHeight() * kIosStatusBarShare
                                                       : stage.profile().safeTop;
  PanelOptions options;
  options.location = "top";
  options.height = top + kMargin + kCardHeight + kMargin;
  options.speed = kSlideMs;
  options.inEasing = engine::Easing::OutCubic;
  options.outEasing = engine::Easing::OutCubic;
  // Above the screens and below the alerts, which the overlay draws later.
  panel_ = std::make_unique<Panel>(stage.overlay(), platform_.transitions(), width,
                                   stage.contentHeight(), options);
  engine::Group& group = panel_->group();
  group.toBack();

  const double cardWidth = width - 2 * kMargin;
  engine::Rect* card = group.newRect(kMargin, top + kMargin, cardWidth, kCardHeight, kCornerRadius);
  card->setAnchor(0, 0);
  card->setFillColor(kCardInk);
  card->setTapListener([this](const engine::TapEvent&) {
    tapped();
    return true;
  });
  card->setTouchListener([](const engine::TouchEvent&) { return true; });

  textWidth_ = cardWidth - 2 * kInset;
  engine::TextOptions title;
  title.style = {15, true, engine::TextAlign::Left};
  title.color = kTitleInk;
  title_ = group.newText(title);
  title_->setAnchor(0, 0);
  title_->setPosition(kMargin + kInset, top + kMargin + 10);

  engine::TextOptions line = title;
  line.style = {14, false, engine::TextAlign::Left};
  line.color = kLineInk;
  line_ = group.newText(line);
  line_->setAnchor(0, 0);
  line_->setPosition(kMargin + kInset, top + kMargin + 34);

  // Heard as one alert that a press opens, its texts its name.
  auto& spoken = group.accessible();
  spoken.role = engine::AccessibleRole::Alert;
  spoken.extraActions = {engine::AccessibleAction::Press};
  spoken.onAction = [this](engine::AccessibleAction action) {
    if (action != engine::AccessibleAction::Press || !shown_) return false;
    tapped();
    return true;
  };
  group.setVisible(false);
}

void Banner::show(const std::string& title, const std::string& line, std::function<void()> onTap) {
  if (!panel_) build();
  titleText_ = title;
  lineText_ = line;
  onTap_ = std::move(onTap);
  auto& graphics = platform_.stage().graphics();
  title_->setText(fitted(graphics, title, title_->style(), textWidth_));
  line_->setText(fitted(graphics, line, line_->style(), textWidth_));
  panel_->group().accessible().name = line.empty() ? title : title + ": " + line;
  panel_->group().setVisible(true);
  panel_->group().setTouchesPassThrough(false);
  panel_->show();
  shown_ = true;
  if (hideTimer_) platform_.loop().cancel(*hideTimer_);
  hideTimer_ = platform_.loop().after(kShownMs, lifetime_.bind([this] {
    hideTimer_.reset();
    hide();
  }));
}

void Banner::hide() { leave(false); }

void Banner::leave(bool atOnce) {
  if (!shown_) return;
  shown_ = false;
  onTap_ = nullptr;
  if (hideTimer_) {
    platform_.loop().cancel(*hideTimer_);
    hideTimer_.reset();
  }
  // What lies under it takes the fingers again while it slides away.
  panel_->group().setTouchesPassThrough(true);
  if (atOnce) {
    panel_->hideAtOnce();
    panel_->group().setVisible(false);
    return;
  }
  panel_->hide(lifetime_.bind([this] {
    if (!shown_) panel_->group().setVisible(false);
  }));
}

void Banner::tapped() {
  if (!shown_) return;
  // Taken before the leave forgets it: what it opens may show another note.
  auto onTap = std::move(onTap_);
  leave(true);
  if (onTap) onTap();
}

}  // namespace qmv::app
