#include "engine/alerts.h"

#include <algorithm>

#include "engine/loop.h"
#include "engine/shapes.h"
#include "engine/stage.h"
#include "engine/text.h"

namespace qmv::engine {

namespace {

constexpr double kBoxWidth = 270;
constexpr double kPadding = 16;
constexpr double kButtonHeight = 44;
// The system's blue, deep enough for its labels to read on the alert's white (4.5:1).
const Color kButtonText = Color::rgb255(0, 98, 214);
const Color kDivider = Color::rgb255(200, 200, 204);

}  // namespace

Alerts::Alerts(Stage& stage) : stage_(stage) {}

Alerts::~Alerts() {
  for (const Shown& shown : shown_) shown.view->removeSelf();
}

AlertId Alerts::show(const std::string& title, const std::string& message,
                     const std::vector<std::string>& buttons, OnComplete onComplete) {
  const AlertId id = nextId_++;
  OpenAlert alert{id, title, message, buttons};
  Group* view = draw(id, alert);
  shown_.push_back({std::move(alert), std::move(onComplete), view});
  return id;
}

// Two buttons sit side by side as on the phones' own alerts; one, or more than two, are stacked.
Group* Alerts::draw(AlertId id, const OpenAlert& alert) {
  const double width = stage_.contentWidth();
  const double height = stage_.contentHeight();
  Group* view = stage_.overlay().newGroup();
  Rect* shade = view->newRect(width / 2, height / 2, width, height);
  shade->setFillColor({0, 0, 0, 0.4});
  shade->setTouchListener([](const TouchEvent&) { return true; });

  Group* box = view->newGroup();
  AccessibleTraits& spoken = box->accessible();
  spoken.role = AccessibleRole::Alert;
  spoken.name = alert.title.empty() ? alert.message : alert.title;
  if (!alert.title.empty()) spoken.description = alert.message;
  Rect* panel = box->newRect(0, 0, kBoxWidth, 0, 12);
  panel->setAnchor(0, 0);
  panel->setFillColor(Color::rgb255(248, 248, 248));
  double y = kPadding;
  const double textWidth = kBoxWidth - 2 * kPadding;
  if (!alert.title.empty()) {
    Text* title = box->newText(
        {alert.title, kBoxWidth / 2, y, textWidth, {17, true, TextAlign::Center}, colors::black});
    title->setAnchor(0.5, 0);
    y += title->height() + 4;
  }
  if (!alert.message.empty()) {
    Text* message = box->newText({alert.message,
                                  kBoxWidth / 2,
                                  y,
                                  textWidth,
                                  {13, false, TextAlign::Center},
                                  colors::black});
    message->setAnchor(0.5, 0);
    y += message->height();
  }
  y += kPadding;

  const bool sideBySide = alert.buttons.size() == 2;
  const double buttonWidth = sideBySide ? kBoxWidth / 2 : kBoxWidth;
  for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
    const double left = sideBySide ? i * buttonWidth : 0;
    const double top = sideBySide ? y : y + i * kButtonHeight;
    Line* divider = box->newLine(left, top, sideBySide && i == 1 ? left : left + buttonWidth,
                                 sideBySide && i == 1 ? top + kButtonHeight : top);
    divider->setStroke(kDivider, 0.5);
    if (sideBySide && i == 1) box->newLine(0, top, kBoxWidth, top)->setStroke(kDivider, 0.5);
    Rect* area = box->newRect(left, top, buttonWidth, kButtonHeight);
    area->setAnchor(0, 0);
    area->setFillColor(colors::transparent);
    area->accessible().role = AccessibleRole::Button;
    Text* label = box->newText({alert.buttons[i],
                                left + buttonWidth / 2,
                                top + kButtonHeight / 2,
                                0,
                                {17, false, TextAlign::Center},
                                kButtonText});
    label->setAnchor(0.5, 0.5);
    area->setTouchListener([this, id, i, area](const TouchEvent& event) {
      if (event.phase == TouchPhase::Ended &&
          area->contentTouchBounds().contains({event.x, event.y})) {
        press(id, static_cast<int>(i));
      }
      return true;
    });
  }
  y += sideBySide ? kButtonHeight : alert.buttons.size() * kButtonHeight;
  panel->setSize(kBoxWidth, y);
  box->setPosition((width - kBoxWidth) / 2, (height - y) / 2);
  return view;
}

void Alerts::cancel(AlertId id) { close(id, {true, -1}); }

void Alerts::press(AlertId id, int index) {
  const auto it =
      std::find_if(shown_.begin(), shown_.end(), [id](const Shown& s) { return s.alert.id == id; });
  if (it == shown_.end() || index < 0 || index >= static_cast<int>(it->alert.buttons.size())) {
    return;
  }
  close(id, {false, index});
}

void Alerts::close(AlertId id, const AlertResult& result) {
  const auto it =
      std::find_if(shown_.begin(), shown_.end(), [id](const Shown& s) { return s.alert.id == id; });
  if (it == shown_.end()) return;
  const Shown closed = std::move(*it);
  shown_.erase(it);
  closed.view->removeSelf();
  if (closed.onComplete) stage_.loop().guard([&] { closed.onComplete(result); });
}

bool Alerts::isOpen(AlertId id) const {
  return std::any_of(shown_.begin(), shown_.end(),
                     [id](const Shown& s) { return s.alert.id == id; });
}

std::vector<OpenAlert> Alerts::open() const {
  std::vector<OpenAlert> alerts;
  for (const Shown& shown : shown_) alerts.push_back(shown.alert);
  return alerts;
}

}  // namespace qmv::engine
