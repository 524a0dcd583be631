#include "scenes/menu/menu_scene.h"

#include <algorithm>

#include "app/app.h"
#include "app/scene_names.h"
#include "core/identity.h"
#include "core/record_fields.h"
#include "engine/display_object.h"
#include "engine/events.h"
#include "engine/image.h"
#include "engine/platform.h"
#include "engine/stage.h"
#include "engine/system.h"
#include "engine/text.h"
#include "engine/text_input.h"
#include "scenes/menu/login_hint.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;

// The password is judged while it is typed from the fourth character on: with "abc" the button
// waits for Done, with "abcd" it is judged at once.
constexpr std::size_t kPasswordCharactersBeforeLiveCheck = 3;
constexpr const char* kConfirmTherapyAlert = "Please confirm therapy";
constexpr std::int64_t kConfirmTherapyFadeMs = 500;

// Image sizes in logical units: the files hold three pixels per unit.
constexpr double kCardWidth = 300, kCardHeight = 200;
constexpr double kErrorWidth = 300, kErrorHeight = 80;
// The warning sign takes the banner's left part; the line stands centred right of it.
constexpr double kErrorSignWidth = 100, kErrorLineShift = 28;
constexpr double kFieldWidth = 240, kFieldHeight = 38;
constexpr double kButtonWidth = 200, kButtonHeight = 44;
// The card's stack at the plain text size: its padding, the gap between the fields, the hint
// line's room between the password field and Log In.
constexpr double kCardTopPadding = 29, kCardBottomPadding = 20;
constexpr double kFieldGap = 12;
constexpr double kHintRoom = 19;
constexpr double kAppsButtonSize = 44;

const engine::Color kErrorRed = engine::colors::warningRed;
const engine::Color kButtonText = engine::colors::white;
const engine::Color kHintInk = engine::Color::rgb255(70, 70, 80);

}  // namespace

MenuScene::MenuScene(app::App& app)
    : app_(app),
      flow_(app, *this),
      systemEvents_(app.lifecycle().onSystem([this](engine::SystemEvent e) { onSystem(e); })),
      notifications_(app.lifecycle().onNotification(
          [this](const engine::Notification& notification) { onNotification(notification); })),
      directoryRecheck_(
          app.lifecycle().offerDirectoryRecheck([this] { flow_.resetAndCallSetURL(); })) {
  // Loading the login screen's module: the profile (created with defaults when missing) and the
  // running version, before anything else asks for them.
  app_.profiles().view();
  app_.currentUpdate = core::kCurrentUpdate;
}

MenuScene::~MenuScene() = default;

void MenuScene::create(engine::Group& view, const std::any& /*params*/) {
  app_.platform().system().clearNotifications();
  const auto& stage = app_.platform().stage();
  const double top = stage.profile().safeTop;
  engine::ImageOptions background;
  background.file = "background.jpg";
  background.width = stage.contentWidth();
  background.height = stage.contentHeight() - top;
  auto* image = view.newImage(background);
  image->setPosition(stage.contentWidth() / 2, top + background.height / 2);
  image->setAlpha(0.8);
  buildForm(view);

  // From the view: the stored password is not shown, so the first frame does not wait for it.
  const core::ProfileView user = app_.profiles().view();
  if (!user.visitor) usernameField_->setText(user.username);
  enableDisableLogin();
}

// The card holds the fields, the hint line and Log In, stacked; the letters and what holds them
// grow with the reader's text size, the gaps between them stay. The error banner sits above the
// card, which moves down when the banner would not fit above it on the screen.
void MenuScene::buildForm(engine::Group& view) {
  const auto& stage = app_.platform().stage();
  const double scale = stage.textScale();
  const double centerX = stage.contentWidth() / 2;
  const double cardWidth = std::min(kCardWidth * scale, stage.contentWidth() - 20);
  const double fieldWidth = std::min(kFieldWidth * scale, cardWidth - 20);
  const double fieldHeight = kFieldHeight * scale;
  const double buttonHeight = kButtonHeight * scale;
  errorHeight_ = kErrorHeight * scale;

  engine::TextOptions hint;
  hint.width = fieldWidth;
  hint.style = {11 * scale, false, engine::TextAlign::Center};
  hint.color = kHintInk;
  double hintHeight = 0;
  for (const std::string& text :
       {loginHint("", "", false), loginHint("ab", "", false), loginHint("ab", "cd", false)}) {
    hintHeight =
        std::max(hintHeight, stage.graphics().measureText(text, hint.style, hint.width).height);
  }
  const double hintRoom = std::max(kHintRoom * scale, hintHeight + 4 * scale);
  const double cardHeight = kCardTopPadding + fieldHeight + kFieldGap + fieldHeight + hintRoom +
                            buttonHeight + kCardBottomPadding;
  const double top = stage.profile().safeTop;
  const double cardY = std::max(top + (stage.contentHeight() - top) * 0.42,
                                top + 8 + errorHeight_ + 4 + cardHeight / 2);
  double y = cardY - cardHeight / 2;
  cardTop_ = y;

  engine::ImageOptions card;
  card.file = "backsplash.png";
  card.width = cardWidth;
  card.height = cardHeight;
  view.newImage(card)->setPosition(centerX, cardY);

  engine::ImageOptions error;
  error.file = "errorSplash.png";
  error.width = std::min(kErrorWidth * scale, stage.contentWidth() - 20);
  error.height = errorHeight_;
  errorImage_ = view.newImage(error);
  errorImage_->setPosition(centerX, cardTop_ - 4 - errorHeight_ / 2);
  errorImage_->setVisible(false);

  engine::TextInputOptions field;
  field.width = fieldWidth;
  field.height = fieldHeight;
  field.returnKey = engine::ReturnKey::Done;
  field.fontSize = 16 * scale;
  field.placeholder = "username";
  field.onEdit = [this](const engine::EditEvent& event) { onUsernameEdit(event); };
  y += kCardTopPadding;
  usernameField_ = view.newTextInput(field);
  usernameField_->setPosition(centerX, y + fieldHeight / 2);
  y += fieldHeight + kFieldGap;

  field.placeholder = "password";
  field.secure = true;
  field.onEdit = [this](const engine::EditEvent& event) { onPasswordEdit(event); };
  passwordField_ = view.newTextInput(field);
  passwordField_->setPosition(centerX, y + fieldHeight / 2);
  y += fieldHeight;

  hintLine_ = view.newText(hint);
  hintLine_->setPosition(centerX, y + hintRoom / 2);
  y += hintRoom;

  engine::ImageButtonOptions login;
  login.defaultFile = "solid_button.png";
  login.width = std::min(kButtonWidth * scale, fieldWidth);
  login.height = buttonHeight;
  login.onRelease = [this] { onLoginBtnRelease(); };
  loginButton_ = view.newImageButton(login);
  loginButton_->setPosition(centerX, y + buttonHeight / 2);
  engine::TextOptions label;
  label.text = "Log In";
  label.style = {18 * scale, true, engine::TextAlign::Center};
  label.color = kButtonText;
  loginLabel_ = view.newText(label);
  loginLabel_->setPosition(loginButton_->x(), loginButton_->y());

  engine::ImageButtonOptions apps;
  apps.defaultFile = "apps_btn.png";
  apps.width = kAppsButtonSize;
  apps.height = kAppsButtonSize;
  apps.onRelease = [this] {
    const auto& stores = app_.settings().stores;
    const bool android = app_.platform().profile().platform == "android";
    app_.platform().system().openUrl(android ? stores.androidDeveloper : stores.iosDeveloper);
  };
  auto* appsButton = view.newImageButton(apps);
  appsButton->accessible().name = "More apps";
  appsButton->setPosition(
      stage.contentWidth() - kAppsButtonSize / 2 - 10,
      stage.contentHeight() - stage.profile().safeBottom - kAppsButtonSize / 2 - 10);
}

void MenuScene::show(engine::ScenePhase phase, engine::Group& /*view*/,
                     const std::any& /*params*/) {
  showFields(true);
  sceneHidden_ = false;
  if (phase != engine::ScenePhase::Did) return;
  // No broadcast check here: a returning parent's news and child's name are for the parent, so
  // they wait for the sign-in, and the list that opens then runs the check.
  app_.updateCheck().queryForLatestUpdate();
}

void MenuScene::hide(engine::ScenePhase phase, engine::Group& /*view*/) {
  // All of this happens as the scene starts to leave. Clearing the password also disables Log In,
  // so coming back needs it typed again.
  if (phase != engine::ScenePhase::Will) return;
  dismissKeyboard();
  clearPassword();
  showFields(false);
  // Keeps a later Resume from showing the fields over another scene.
  sceneHidden_ = true;
}

void MenuScene::onUsernameEdit(const engine::EditEvent& event) {
  showLoginHint();
  if (event.phase != engine::EditPhase::Ended && event.phase != engine::EditPhase::Submitted) {
    return;
  }
  if (!username().empty() && !password().empty()) dismissKeyboard();
  // Judged first, because a submit goes on to `onLoginBtnRelease`, which ignores a press while
  // `loginEnabled_` is false.
  enableDisableLogin();
  if (event.phase == engine::EditPhase::Submitted) onLoginBtnRelease();
}

void MenuScene::onPasswordEdit(const engine::EditEvent& event) {
  showLoginHint();
  if (event.phase == engine::EditPhase::Editing) {
    if (characters(password()) > kPasswordCharactersBeforeLiveCheck) enableDisableLogin();
    return;
  }
  if (event.phase != engine::EditPhase::Ended && event.phase != engine::EditPhase::Submitted) {
    return;
  }
  dismissKeyboard();
  enableDisableLogin();
  if (event.phase == engine::EditPhase::Submitted) onLoginBtnRelease();
}

void MenuScene::enableDisableLogin() {
  if (!loginLabel_) return;
  loginEnabled_ = holdsEnoughToLogIn(username()) && holdsEnoughToLogIn(password());
  loginLabel_->setAlpha(loginEnabled_ ? 1.0 : 0.5);
  loginButton_->accessible().disabled = !loginEnabled_;
  showLoginHint();
}

// Uses the flag as last judged, so two or three password characters can bring up "Press Done to
// enable Log In".
void MenuScene::showLoginHint() {
  if (hintLine_) hintLine_->setText(loginHint(username(), password(), loginEnabled_));
}

void MenuScene::onLoginBtnRelease() {
  if (loginEnabled_) flow_.onLoginBtnRelease();
}

// `buildForm` makes both fields together, so one check stands for both.
void MenuScene::showFields(bool shown) {
  if (!usernameField_) return;
  usernameField_->setVisible(shown);
  passwordField_->setVisible(shown);
}

void MenuScene::dismissKeyboard() { app_.platform().stage().setKeyboardFocus(nullptr); }

// A suspend leaves `sceneHidden_` alone, so a resume shows the fields again just when this scene
// was on show before.
void MenuScene::onSystem(engine::SystemEvent event) {
  if (event == engine::SystemEvent::Suspend) {
    showFields(false);
  } else if (event == engine::SystemEvent::Resume && !sceneHidden_) {
    showFields(true);
  }
}

void MenuScene::onNotification(const engine::Notification& notification) {
  // Before anybody has signed in on this run the list would open on a stored profile, past the
  // password; the sign-in hands over to it anyway.
  if (notification.alert == kConfirmTherapyAlert && flow_.signedInThisRun()) {
    app_.platform().scenes().gotoScene(app::scene::kMessages,
                                       {engine::SceneEffect::Fade, kConfirmTherapyFadeMs});
  }
}

std::string MenuScene::username() const {
  return usernameField_ ? usernameField_->text() : std::string();
}

std::string MenuScene::password() const {
  return passwordField_ ? passwordField_->text() : std::string();
}

void MenuScene::clearPassword() {
  if (!passwordField_) return;
  passwordField_->setText("");
  enableDisableLogin();
}

void MenuScene::setErrorLine(const std::string& text) {
  if (!errorImage_) return;
  const double scale = app_.platform().stage().textScale();
  // The banner stretches across: its warning sign keeps its share of the width.
  const double stretch = errorImage_->width() / kErrorWidth;
  // Made with the first error: its letters are a font of their own, which a first frame without
  // an error would load for nothing.
  if (!errorLine_) {
    if (text.empty()) return;
    engine::TextOptions line;
    line.text = text;
    line.width = errorImage_->width() - kErrorSignWidth * stretch;
    line.style = {13 * scale, true, engine::TextAlign::Center};
    line.color = kErrorRed;
    errorLine_ = errorImage_->parent()->newText(line);
    errorLine_->setX(errorImage_->x() + kErrorLineShift * stretch);
  }
  errorLine_->setText(text);
  // A longer line makes the banner higher, upwards from the card.
  const double bannerHeight = std::max(errorHeight_, errorLine_->height() + 16 * scale);
  errorImage_->setSize(errorImage_->width(), bannerHeight);
  errorImage_->setY(cardTop_ - 4 - bannerHeight / 2);
  errorLine_->setY(errorImage_->y());
  // An attempt under way empties the line; a banner without its words would read as an error.
  errorImage_->setVisible(!text.empty());
}

}  // namespace qmv::scenes
