/*
 * Lays out a strip with a "Group" label and a status text, and a sliding panel with a text box and
 * "Send". Opening the panel collects the parent ids; Send asks first, unless nobody was found,
 * then closes the panel and hands text and ids to a new GroupSending kept in sendings_. The hooks
 * of that sending lead back here to redraw the status and show the result. updateStatus works the
 * status out from the flags, the ids and the sendings, so whatever changes one of these has to
 * call it afterwards.
 */
#include "scenes/messages/group_panel.h"

#include <algorithm>

#include "app/app.h"
#include "app/panel.h"
#include "core/blank_text.h"
#include "engine/platform.h"
#include "engine/shapes.h"
#include "engine/text.h"
#include "engine/text_input.h"
#include "scenes/messages/group_result_text.h"
#include "scenes/messages/touch_shield.h"

namespace qmv::scenes {
namespace {

constexpr double kToolbarShare = 1.0 / 16;
// A sixteenth of the screen, and never less than a finger needs for "Group".
// Its letters take a share of it, so it grows with the reader's text size.
double toolbarStripHeight(double screenHeight, double textScale) {
  // The text scale multiplies after the minimum is applied, so larger text makes the strip taller
  // even where the finger size has won.
  return std::max(screenHeight * kToolbarShare, engine::kFingerSize) * textScale;
}
constexpr double kMargin = 12;
constexpr std::int64_t kSlideMs = 500;
constexpr double kBoxShare = 0.4;
constexpr double kBoxFontSize = 16;
constexpr double kSendFontSize = 20;
const engine::Color kLightGrey = engine::Color::rgb255(240, 240, 240);
const engine::Color kStatusInk = engine::Color::rgb255(70, 70, 70);
const engine::Color kEdgeInk = engine::Color::rgb255(200, 200, 200);
// A disabled Send: grey as the box's placeholder.
const engine::Color kDisabledInk = engine::Color::rgb255(117, 117, 117);
constexpr double kHairline = 0.5;
constexpr const char* kResultTitle = "Group message";

// Anchored at its right edge and half its height, so callers place the right end of the label, and
// x() minus width() is its left end.
engine::Text* labelButton(engine::Group& group, const std::string& label, double fontSize,
                          std::function<void()> onRelease) {
  engine::TextOptions options;
  options.text = label;
  options.style = {fontSize, true, engine::TextAlign::Right};
  options.color = engine::colors::black;
  engine::Text* button = group.newText(options);
  button->setAnchor(1, 0.5);
  button->setTapListener([onRelease = std::move(onRelease)](const engine::TapEvent&) {
    onRelease();
    return true;
  });
  return button;
}

}  // namespace

// bottom_ is worked out from height_, which relies on the class declaring height_ before bottom_.
GroupPanel::GroupPanel(app::App& app, engine::Group& view, double top, double bottomMargin)
    : app_(app),
      width_(app.platform().stage().contentWidth()),
      height_(app.platform().stage().contentHeight()),
      bottom_(top + toolbarStripHeight(height_, app.platform().stage().textScale())),
      collection_(app.rest()) {
  buildToolbar(view, top, bottom_ - top);
  buildPanel(view, bottomMargin);
}

// Defaulted here because the header only forward-declares app::Panel, and unique_ptr needs the
// whole type to delete it.
GroupPanel::~GroupPanel() = default;

engine::Group& GroupPanel::panelGroup() const { return panel_->group(); }

void GroupPanel::buildToolbar(engine::Group& view, double top, double stripHeight) {
  app::PanelOptions options;
  options.location = "top";
  // The height includes `top`, so the grey fills that space too, while the texts are centred in
  // the strip below it: with top 20 and a strip of 60 the height is 80 and the middle 50.
  options.height = bottom_;
  options.speed = 0;
  toolbar_ =
      std::make_unique<app::Panel>(view, app_.platform().transitions(), width_, height_, options);
  engine::Group& strip = toolbar_->group();
  engine::Rect* background = strip.newRect(0, 0, width_, bottom_);
  background->setAnchor(0, 0);
  background->setFillColor(kLightGrey);
  // The panel below is as grey as the strip: a hairline tells them apart.
  engine::Rect* edge = strip.newRect(0, bottom_ - kHairline, width_, kHairline);
  edge->setAnchor(0, 0);
  edge->setFillColor(kEdgeInk);

  const double middle = top + stripHeight / 2;
  // The strip's height already holds the text scale, so font sizes taken from it are not scaled
  // again.
  groupButton_ = labelButton(strip, "Group", stripHeight * 0.45,
                             lifetime_.bind([this] { onGroupBtnRelease(); }));
  groupButton_->setPosition(width_ - kMargin, middle);

  engine::TextOptions status;
  // Beside "Group", in two lines where one does not hold it.
  status.width = groupButton_->x() - groupButton_->width() - 3 * kMargin;
  status.style.fontSize = stripHeight * 0.3;
  status.color = kStatusInk;
  status_ = strip.newText(status);
  status_->setAnchor(0, 0.5);
  status_->setPosition(kMargin, middle);
  // A result that missed parents can be called up again here, to send to them after all.
  status_->setTapListener(lifetime_.bind([this](const engine::TapEvent&) {
    // While a sending runs the text shows progress, not the last result, so a tap on it opens
    // nothing.
    const bool sending = std::any_of(sendings_.begin(), sendings_.end(),
                                     [](const auto& s) { return !s->finished(); });
    if (sending || !lastResult_ || lastResult_->missed().empty()) return false;
    showResult(*lastResult_);
    return true;
  }));
  toolbar_->show();
}

void GroupPanel::buildPanel(engine::Group& view, double bottomMargin) {
  app::PanelOptions options;
  options.location = "bottom";
  options.height = height_ - bottom_ - bottomMargin;
  options.speed = kSlideMs;
  options.inEasing = engine::Easing::OutBack;
  options.outEasing = engine::Easing::OutCubic;
  panel_ =
      std::make_unique<app::Panel>(view, app_.platform().transitions(), width_, height_, options);
  engine::Group& group = panel_->group();
  const double panelHeight = *options.height;
  engine::Rect* background = group.newRect(0, 0, width_, panelHeight);
  background->setAnchor(0, 0);
  background->setFillColor(kLightGrey);
  shieldTouches(*background);

  engine::TextInputOptions box;
  box.multiline = true;
  box.placeholder = "message";
  const double scale = app_.platform().stage().textScale();
  box.fontSize = kBoxFontSize * scale;
  box.width = width_ - 2 * kMargin;
  box.height = panelHeight * kBoxShare;
  box.x = width_ / 2;
  // The box is placed by its centre: in a panel 400 high it is 160 high, centred at 92, and covers
  // 12 to 172.
  box.y = kMargin + box.height / 2;
  box.onEdit = lifetime_.bind([this](const engine::EditEvent&) { updateSendButton(); });
  messageBox_ = group.newTextInput(box);

  sendButton_ = labelButton(group, "Send", kSendFontSize * scale,
                            lifetime_.bind([this] { onSendBtnRelease(); }));
  sendButton_->setPosition(width_ - kMargin,
                           kMargin + box.height + kMargin + kSendFontSize * scale);
  updateSendButton();
}

// Changes the colour only: the button still takes taps, and the blank check in onSendBtnRelease is
// what stops them.
void GroupPanel::updateSendButton() {
  sendButton_->setColor(core::isBlankText(messageBox_->text()) ? kDisabledInk
                                                               : engine::colors::black);
}

void GroupPanel::showBox(bool onScreen) { messageBox_->setVisible(onScreen); }

void GroupPanel::onGroupBtnRelease() {
  if (groupMsgShowing_) {
    closePanel();
  } else {
    openPanel();
  }
}

void GroupPanel::openPanel() {
  groupMsgShowing_ = true;
  panel_->group().toFront();
  panel_->show();
  app_.platform().activity().setOn(true);
  collecting_ = true;
  updateStatus();
  collection_.queryForAllPatients(
      lifetime_.bind([this](std::optional<std::vector<long long>> parentIds) {
        // Cleared before updateStatus, which would otherwise go on saying "Finding parents...". An
        // answer that comes after the panel was closed still stores the ids.
        collecting_ = false;
        allParentIDS_ = std::move(parentIds);
        app_.platform().activity().setOn(false);
        updateStatus();
      }));
}

void GroupPanel::closePanel() {
  groupMsgShowing_ = false;
  app_.platform().stage().setKeyboardFocus(nullptr);
  panel_->hide();
  updateStatus();
}

void GroupPanel::onSendBtnRelease() {
  // asking_ keeps a second tap from raising another question while the first is open.
  if (asking_ || core::isBlankText(messageBox_->text())) return;
  // The text as it stands now: whatever is typed from here on belongs to the next message.
  std::string text = messageBox_->text();
  // A failed collection and one that found nobody both become an empty list here.
  std::vector<long long> recipients = allParentIDS_.value_or(std::vector<long long>{});
  if (recipients.empty()) {
    // Nobody to ask about: the result says that nothing was sent.
    closePanel();
    send(std::move(text), std::move(recipients));
    return;
  }
  askToSend(std::move(text), std::move(recipients));
}

void GroupPanel::askToSend(std::string text, std::vector<long long> recipients) {
  const core::Language language = app_.profiles().view().language;
  const std::string question = sendQuestionText(language, recipients.size());
  // Every answer clears asking_, a dismissal too, or Send would stay blocked. The question holds
  // its own ids, so a later collection cannot change whom the agreed number stands for.
  asking_ = true;
  app_.platform().alerts().show(
      "", question, {cancelButtonText(language), sendButtonText(language)},
      lifetime_.bind([this, text = std::move(text), recipients = std::move(recipients)](
                         const engine::AlertResult& result) mutable {
        asking_ = false;
        // Cancel leaves the panel open, so that the text can be mended.
        if (result.dismissed || result.index != 1) return;
        closePanel();
        send(std::move(text), std::move(recipients));
      }));
}

void GroupPanel::send(std::string text, std::vector<long long> recipients) {
  const core::ProfileView user = app_.profiles().view();
  // Nothing is taken out of sendings_, so an index keeps naming the same sending. The vector holds
  // pointers, so lastResult_ and the reference in the result's alert stay valid when it grows.
  const std::size_t index = sendings_.size();
  GroupSending::Hooks hooks;
  hooks.onProgress = [this] { updateStatus(); };
  hooks.onFinished = [this, index] { onSendingFinished(*sendings_[index]); };
  sendings_.push_back(
      std::make_unique<GroupSending>(app_.rest(), app_.platform().loop(), app_.currentUpdate,
                                     GroupSender{user.therapistID, user.username}, std::move(text),
                                     std::move(recipients), std::move(hooks)));
  updateStatus();
  // Started only once it is in the vector: without recipients it finishes inside start(), and
  // onFinished looks it up there.
  sendings_[index]->start();
}

void GroupPanel::onSendingFinished(GroupSending& sending) {
  lastResult_ = &sending;
  updateStatus();
  showResult(sending);
}

void GroupPanel::showResult(GroupSending& sending) {
  const bool missed = !sending.missed().empty();
  std::vector<std::string> buttons = {"OK"};
  if (missed) buttons.push_back("Send again");
  app_.platform().alerts().show(
      kResultTitle, sentResultText(sending.reached(), sending.total(), sending.missed()), buttons,
      lifetime_.bind([this, &sending](const engine::AlertResult& result) {
        // Index 1 exists only when parents were missed. The retry is a new sending to those alone
        // and asks no question: after 118 of 120 it goes to 2, and ends with "Sent to all 2
        // parents" if both are reached.
        if (!result.dismissed && result.index == 1) send(sending.text(), sending.missed());
      }));
}

void GroupPanel::updateStatus() {
  std::size_t done = 0, total = 0;
  // Running sendings are added up and finished ones left out: 10 of 120 beside 1 of 2 reads
  // "Sending: 11 of 122 parents". This comes before the panel's state, and that before the last
  // result.
  for (const auto& sending : sendings_) {
    if (sending->finished()) continue;
    done += sending->done();
    total += sending->total();
  }
  if (total > 0) {
    status_->setText(sendingProgressText(done, total));
  } else if (groupMsgShowing_ && collecting_) {
    status_->setText("Finding parents...");
  } else if (groupMsgShowing_ && !allParentIDS_) {
    status_->setText("Parents could not be found");
  } else if (groupMsgShowing_) {
    status_->setText(recipientCountText(allParentIDS_->size()));
  } else if (lastResult_) {
    status_->setText(sentSummaryText(lastResult_->reached(), lastResult_->total()));
  } else {
    status_->setText("");
  }
}

}  // namespace qmv::scenes
