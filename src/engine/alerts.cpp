/*
 * Draws modal alerts on the stage's overlay and keeps a list of the open ones. Showing an alert
 * builds its view first, then records it together with its completion. A tapped button, press()
 * and cancel() all end in close(), which takes the entry off the list, removes the view and runs
 * the completion. Buttons refer to their alert by id, not by its place in the list, because that
 * place shifts as other alerts close.
 */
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
constexpr double kScreenMargin = 10;
// The system's blue, deep enough for its labels to read on the alert's white (4.5:1).
const Color kButtonText = Color::rgb255(0, 98, 214);
const Color kDivider = Color::rgb255(200, 200, 204);

}  // namespace

Alerts::Alerts(Stage& stage) : stage_(stage) {}

Alerts::~Alerts() {
  // Only the views go; completions of alerts still open are not run.
  for (const Shown& shown : shown_) shown.view->removeSelf();
}

AlertId Alerts::show(const std::string& title, const std::string& message,
                     const std::vector<std::string>& buttons, OnComplete onComplete) {
  const AlertId id = nextId_++;
  OpenAlert alert{id, title, message, buttons};
  // Drawn before the list entry is made, since the texts are moved out of the local alert on the
  // next line.
  Group* view = draw(id, alert);
  shown_.push_back({std::move(alert), std::move(onComplete), view});
  return id;
}

// Two buttons sit side by side as on the phones' own alerts, while their labels fit there; one,
// or more than two, are stacked. The letters follow the reader's text size, and the box, up to
// the screen's width, and the buttons grow with them.
Group* Alerts::draw(AlertId id, const OpenAlert& alert) {
  const double width = stage_.contentWidth();
  const double height = stage_.contentHeight();
  const double scale = stage_.textScale();
  Group* view = stage_.overlay().newGroup();
  Rect* shade = view->newRect(width / 2, height / 2, width, height);
  shade->setFillColor({0, 0, 0, 0.4});
  shade->setTouchListener([](const TouchEvent&) { return true; });

  Group* box = view->newGroup();
  AccessibleTraits& spoken = box->accessible();
  spoken.role = AccessibleRole::Alert;
  // Without a title the message becomes the name, and the description stays empty so that the
  // message is not given twice.
  spoken.name = alert.title.empty() ? alert.message : alert.title;
  if (!alert.title.empty()) spoken.description = alert.message;
  // On a stage 320 wide, scale 1 gives 270; scale 1.5 would give 405 and is held to 300.
  const double boxWidth = std::min(kBoxWidth * scale, width - 2 * kScreenMargin);
  // Added first so that it lies beneath the texts and buttons; its height is known only once they
  // are laid out, so it is set at the end.
  Rect* panel = box->newRect(0, 0, boxWidth, 0, 12);
  panel->setAnchor(0, 0);
  panel->setFillColor(Color::rgb255(248, 248, 248));
  double y = kPadding;
  const double textWidth = boxWidth - 2 * kPadding;
  if (!alert.title.empty()) {
    Text* title = box->newText({alert.title,
                                boxWidth / 2,
                                y,
                                textWidth,
                                {17 * scale, true, TextAlign::Center},
                                colors::black});
    title->setAnchor(0.5, 0);
    y += title->height() + 4;
  }
  if (!alert.message.empty()) {
    Text* message = box->newText({alert.message,
                                  boxWidth / 2,
                                  y,
                                  textWidth,
                                  {13 * scale, false, TextAlign::Center},
                                  colors::black});
    message->setAnchor(0.5, 0);
    y += message->height();
  }
  y += kPadding;

  const TextStyle labelStyle{17 * scale, false, TextAlign::Center};
  bool sideBySide = alert.buttons.size() == 2;
  for (const std::string& label : alert.buttons) {
    // Half the box less padding on both sides: 135 - 32 = 103 for a box of 270. One label wider
    // than that stacks both buttons.
    const double room = boxWidth / 2 - 2 * kPadding;
    if (stage_.graphics().measureText(label, labelStyle, 0).width > room) sideBySide = false;
  }
  const double buttonWidth = sideBySide ? boxWidth / 2 : boxWidth;
  for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
    const double left = sideBySide ? i * buttonWidth : 0;
    Text* label =
        box->newText({alert.buttons[i], 0, 0, buttonWidth - 2 * kPadding, labelStyle, kButtonText});
    label->setAnchor(0.5, 0.5);
    // At scale 1 a label taller than 28 makes its button grow beyond 44.
    const double buttonHeight = std::max(kButtonHeight, label->height() + kPadding * scale);
    // The second of two side-by-side buttons gets a vertical line at its left edge; any other
    // button gets a horizontal one along its top.
    Line* divider = box->newLine(left, y, sideBySide && i == 1 ? left : left + buttonWidth,
                                 sideBySide && i == 1 ? y + buttonHeight : y);
    divider->setStroke(kDivider, 0.5);
    if (sideBySide && i == 1) box->newLine(0, y, boxWidth, y)->setStroke(kDivider, 0.5);
    Rect* area = box->newRect(left, y, buttonWidth, buttonHeight);
    area->setAnchor(0, 0);
    area->setFillColor(colors::transparent);
    area->accessible().role = AccessibleRole::Button;
    label->setPosition(left + buttonWidth / 2, y + buttonHeight / 2);
    label->toFront();
    // Only a touch that ends inside the button presses it, so sliding off before lifting the
    // finger leaves the alert open. Every phase is reported as handled.
    area->setTouchListener([this, id, i, area](const TouchEvent& event) {
      if (event.phase == TouchPhase::Ended &&
          area->contentTouchBounds().contains({event.x, event.y})) {
        press(id, static_cast<int>(i));
      }
      return true;
    });
    // Stacked buttons each move y down; a side-by-side pair shares one row, so y moves only after
    // the second.
    if (!sideBySide || i + 1 == alert.buttons.size()) y += buttonHeight;
  }
  panel->setSize(boxWidth, y);
  box->setPosition((width - boxWidth) / 2, (height - y) / 2);
  return view;
}

void Alerts::cancel(AlertId id) { close(id, {true, -1}); }

void Alerts::press(AlertId id, int index) {
  const auto it =
      std::find_if(shown_.begin(), shown_.end(), [id](const Shown& s) { return s.alert.id == id; });
  // Index -1 is what a dismissed alert reports, so an index outside the buttons is ignored here
  // and never reaches the completion.
  if (it == shown_.end() || index < 0 || index >= static_cast<int>(it->alert.buttons.size())) {
    return;
  }
  close(id, {false, index});
}

void Alerts::close(AlertId id, const AlertResult& result) {
  const auto it =
      std::find_if(shown_.begin(), shown_.end(), [id](const Shown& s) { return s.alert.id == id; });
  if (it == shown_.end()) return;
  // The entry is moved out and erased before the completion runs. The completion may therefore
  // show or cancel alerts, which changes the list, and cancelling this same id again finds
  // nothing, so it cannot run twice.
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
