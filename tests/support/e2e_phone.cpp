/*
 * Drives one complete app on an offscreen platform through touches, typed text and alert buttons,
 * and reads the outcome from its scenes and profile. Starting comes first, then signing in, which
 * ends at the conversation list; the row and conversation helpers go on from there. Steps that
 * depend on the network or on a sliding screen poll a condition through the backend's bounded wait
 * and return false when it does not come true. Results therefore have to be checked before the
 * next step.
 */
#include "support/e2e_phone.h"

#include <algorithm>

#include "app/scene_names.h"
#include "engine/device_profile.h"
#include "engine/events.h"
#include "engine/image.h"
#include "engine/table_view.h"
#include "engine/text.h"
#include "engine/text_input.h"
#include "scenes/conversation_view/input_panel.h"
#include "scenes/messages/group_panel.h"
#include "scenes/messages/signed_today.h"
#include "scenes/messages/unread_counts.h"
#include "support/signature_driver.h"
#include "unit/menu_screen_driver.h"

namespace qmv::testing {

using scenes::ListEntry;

E2EPhone::E2EPhone(LiveBackend& live, const std::string& name, const std::string& device)
    : E2EPhone(live, name, live.settings, device) {}

// The device name must be a known profile, since the lookup's result is dereferenced at once. The
// phone's folder is named after it, so two phones that run side by side need different names.
E2EPhone::E2EPhone(LiveBackend& live, const std::string& name, core::Settings settings,
                   const std::string& device)
    : live_(live),
      platform_(std::string(QMV_SOURCE_DIR) + "/assets", *engine::findDeviceProfile(device)),
      phone_(std::make_unique<qmv::Phone>(platform_, live.tmp.path() / name, std::move(settings))) {
  // The callback writes to `heard_`. The subscription is declared last in the class and so is
  // destroyed first, while `heard_` and the platform still exist.
  listening_ = platform_.events().onNotification([this](const engine::Notification& notification) {
    if (notification.kind == engine::Notification::Kind::Remote) {
      heard_.push_back(notification.alert);
    }
  });
}

E2EPhone::~E2EPhone() = default;

bool E2EPhone::startSignedIn() {
  phone_->start();
  return live_.waitUntil([&] {
    return !app().lifecycle().pushToken().empty() && !profile().value("installationID", "").empty();
  });
}

bool E2EPhone::start(int languageButton) {
  if (!startSignedIn()) return false;
  if (!live_.waitUntil([&] { return !platform_.alerts().open().empty(); })) return false;
  for (const auto& alert : platform_.alerts().open()) {
    if (alert.title == "Language/Idioma") platform_.alerts().press(alert.id, languageButton);
  }
  // The text size is asked next, in the language chosen: the plain size.
  for (const auto& alert : platform_.alerts().open()) {
    if (alert.title == "Text size" || alert.title == "Tamaño del texto") {
      platform_.alerts().press(alert.id, 0);
    }
  }
  return true;
}

bool E2EPhone::signIn(const std::string& username, const std::string& password) {
  scenes::testing::MenuScreenDriver(platform_.stage()).logIn(username, password);
  // The list can be in view before the sign-in is recorded, so the profile's logID is awaited as
  // well.
  if (!live_.waitUntil(
          [&] { return inView("Messages") && !profile().value("logID", "").empty(); })) {
    return false;
  }
  return leaveBroadcasts();
}

bool E2EPhone::leaveBroadcasts() {
  // Looking at the scene while the check still runs could find the list in front just before the
  // broadcasts cover it.
  if (!live_.waitUntil(
          [&] { return !platform_.scenes().changing() && !app().broadcastCheck().running(); })) {
    return false;
  }
  if (platform_.scenes().currentScene() != app::scene::kShorthandMessages) return true;
  SignatureDriver finger(platform_.stage());
  for (const char* back : {"< Back", "< Atrás"}) {
    if (const engine::Text* button = finger.findText(back)) {
      finger.tap(*button);
      return live_.waitUntil([&] { return inView("Messages"); });
    }
  }
  return false;
}

// The group panel must be open, as its pointer is used unchecked. The question is looked for right
// after the tap, without waiting: it has no title and a message such as "Send to 12 parents?", and
// its second button confirms.
bool E2EPhone::sendGroupMessage(const std::string& text) {
  scenes::GroupPanel& group = *list().groupPanel();
  group.messageBox().typeText(text);
  tap(group.sendButton());
  for (const auto& alert : platform_.alerts().open()) {
    if (alert.title.empty() && alert.message.rfind("Send to ", 0) == 0) {
      platform_.alerts().press(alert.id, 1);
      return true;
    }
  }
  return false;
}

bool E2EPhone::closeAlert(const std::string& title) {
  // The press happens inside the polled condition, which turns true at once, so one alert is
  // closed per call even when several share the title.
  return live_.waitUntil([&] {
    for (const auto& alert : platform_.alerts().open()) {
      if (alert.title == title) {
        platform_.alerts().press(alert.id, 0);
        return true;
      }
    }
    return false;
  });
}

bool E2EPhone::hasHeard(const std::string& alert) const {
  return std::find(heard_.begin(), heard_.end(), alert) != heard_.end();
}

// The list scene must be loaded already; the cast does not check what it gets.
scenes::MessagesScene& E2EPhone::list() {
  return *static_cast<scenes::MessagesScene*>(platform_.scenes().loadedScene("Messages"));
}

// Ids are compared together with the type, so entries of different types may share a number. The
// index counts from 0 and holds only until the list changes.
std::optional<std::size_t> E2EPhone::rowOf(ListEntry::Type type, long long id) {
  const auto& entries = list().allObjects();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].type == type && entries[i].id == id) return i;
  }
  return std::nullopt;
}

// The signature entry is the Button whose id is -1.
std::optional<std::size_t> E2EPhone::signatureRow() { return rowOf(ListEntry::Type::Button, -1); }

int E2EPhone::unreadOn(std::size_t row) {
  return scenes::unreadCount(list().allObjects().at(row), list().allUnreadMsgs());
}

// False also when the row is too far from view to be drawn, so scroll it into view before relying
// on a missing badge.
bool E2EPhone::badgeShown(std::size_t row) {
  const engine::Group* group = list().table()->rowGroup(row);
  if (!group) return false;
  return std::any_of(group->children().begin(), group->children().end(), [](const auto& child) {
    const auto* image = dynamic_cast<const engine::Image*>(child.get());
    return image && image->isVisible() && image->file() == "badge.png";
  });
}

bool E2EPhone::inView(const std::string& scene) {
  return platform_.scenes().currentScene() == scene && !platform_.scenes().changing();
}

bool E2EPhone::tapRow(std::size_t row) {
  const bool settled = live_.waitUntil([&] {
    return inView("Messages") && !platform_.activity().isOn() &&
           platform_.alerts().open().empty() && row < list().allObjects().size();
  });
  if (!settled || !closePromotion()) return false;
  engine::TableView& table = *list().table();
  // Rows far from view are not drawn: scroll a view's height towards the row until it is, then
  // put its top at the top of the view (the table keeps the offset within its content).
  for (std::size_t step = 0; step <= table.numRows(); ++step) {
    const engine::Bounds window = table.view().contentBounds();
    if (const engine::Group* group = table.rowGroup(row)) {
      engine::Bounds box = group->contentBounds();
      // With an offset of 300, the row's top at 950 and the view's top at 50, the new offset is
      // 1200, which moves the row up by 900 to the view's top.
      table.scrollTo(table.scrollOffset() + box.y - window.y);
      // Measured again because the table may stop early: near the end of the list a row stays
      // below the top, and the tap has to follow it.
      box = group->contentBounds();
      const double y = box.y + box.height / 2;
      if (y < window.y || y > window.y + window.height) return false;
      tapAt(box.x + box.width / 2, y);
      return true;
    }
    // The first drawn row tells the direction. If drawing starts at row 20, row 5 lies above and
    // the table scrolls back by one view height; row 45 lies below and it scrolls forward.
    std::size_t firstDrawn = 0;
    while (firstDrawn < table.numRows() && !table.rowGroup(firstDrawn)) ++firstDrawn;
    const double towards = row < firstDrawn ? -window.height : window.height;
    table.scrollTo(table.scrollOffset() + towards);
  }
  return false;
}

bool E2EPhone::closePromotion() {
  scenes::PromotionPanel& promotion = list().promotion();
  if (!promotion.isShown()) return true;
  // While the list is busy its indicator takes every touch, as it does a finger's.
  if (!live_.waitUntil([&] { return !platform_.activity().isOn(); })) return false;
  tap(promotion.closeButton());
  // The panel is away once its top has reached the bottom edge of the stage.
  return live_.waitUntil(
      [&] { return promotion.group().y() >= platform_.stage().contentHeight(); });
}

void E2EPhone::tap(const engine::DisplayObject& object) {
  const engine::Bounds box = object.contentBounds();
  tapAt(box.x + box.width / 2, box.y + box.height / 2);
}

bool E2EPhone::openRow(std::size_t row, const std::string& scene) {
  return tapRow(row) && live_.waitUntil([&] { return inView(scene); });
}

bool E2EPhone::openConversation(ListEntry::Type type, long long id) {
  const auto row = rowOf(type, id);
  return row && openRow(*row, "BubbleMessages") &&
         live_.waitUntil([&] { return !conversation().isLoading(); });
}

bool E2EPhone::openSignature() {
  const auto row = signatureRow();
  if (!row || !tapRow(*row)) return false;
  // A visit signed today asks first: opening the screen means signing again.
  const std::string signAgain = scenes::signAgainQuestion(app().profiles().view().language).title;
  // The question may or may not come, so each poll both answers it and looks for the signature
  // screen. Its title is taken in the profile's language, and the second button means signing
  // again.
  return live_.waitUntil([&] {
    for (const auto& alert : platform_.alerts().open()) {
      if (alert.title == signAgain) platform_.alerts().press(alert.id, 1);
    }
    return inView("signature");
  });
}

scenes::ConversationView& E2EPhone::conversation() {
  // The broadcast view is a conversation view too: while it is shown, it is the one meant.
  const bool broadcasts = platform_.scenes().currentScene() == app::scene::kShorthandMessages;
  return *static_cast<scenes::ConversationView*>(platform_.scenes().loadedScene(
      broadcasts ? app::scene::kShorthandMessages : app::scene::kBubbleMessages));
}

bool E2EPhone::typeMessage(const std::string& text) {
  auto& input = conversation().inputPanel();
  const engine::Bounds field = input.inputTextField().contentBounds();
  tapAt(field.x + field.width / 2, field.y + field.height / 2);
  // Typing has to wait for the focus, which shows that the text box has taken the field's place.
  if (!live_.waitUntil([&] { return input.inputTextBox().hasFocus(); })) return false;
  input.inputTextBox().typeText(text);
  return true;
}

void E2EPhone::pressSend() {
  const engine::Bounds button = conversation().inputPanel().sendButton().contentBounds();
  tapAt(button.x + button.width / 2, button.y + button.height / 2);
}

// Gives the first message whose text matches exactly, or null. The conversation owns it, so don't
// keep the pointer across changes to its messages.
const scenes::LoadedMessage* E2EPhone::find(const std::string& text) {
  for (const auto& message : conversation().messages()) {
    if (message->record.text == text) return message.get();
  }
  return nullptr;
}

// Checks once without waiting, so a caller expecting a state to arrive has to poll it. It compares
// the full text of the last row's direct children.
bool E2EPhone::deliveryLineSays(const std::string& state) {
  engine::TableView* table = conversation().table();
  // A conversation that opened at an answer waiting has its newest bubble a scroll away.
  if (table && table->scrollOffset() < table->maxScrollOffset()) {
    table->scrollTo(table->maxScrollOffset());
  }
  const engine::Group* row = table ? table->rowGroup(table->numRows() - 1) : nullptr;
  if (!row) return false;
  return std::any_of(row->children().begin(), row->children().end(), [&](const auto& child) {
    const auto* text = dynamic_cast<const engine::Text*>(child.get());
    return text && text->text() == state;
  });
}

bool E2EPhone::backToList() { return back(app::scene::kMessages); }

// Finds the button by its English label only, unlike leaveBroadcasts(), so the phone must be
// running in English.
bool E2EPhone::back(const std::string& to) {
  SignatureDriver finger(platform_.stage());
  const engine::Text* back = finger.findText("< Back");
  if (!back) return false;
  finger.tap(*back);
  return live_.waitUntil([&] { return inView(to); });
}

bool E2EPhone::shoot(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  return platform_.stage().saveScreenshot(file);
}

// Both phases land on the same point with no move between them, which makes a tap and not a drag.
void E2EPhone::tapAt(double x, double y) {
  platform_.stage().touch(engine::TouchPhase::Began, x, y);
  platform_.stage().touch(engine::TouchPhase::Ended, x, y);
}

}  // namespace qmv::testing
