#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/scenes.h"
#include "engine/subscription.h"
#include "scenes/menu/sign_in_fields.h"
#include "scenes/menu/sign_in_flow.h"

namespace qmv::app {
class App;
}

namespace qmv::engine {
class ImageButton;
class Image;
class Text;
class TextInput;
struct EditEvent;
struct Notification;
enum class SystemEvent;
}  // namespace qmv::engine

namespace qmv::scenes {

// The login screen `menu`, the first screen of every run: user name, password, Log In, the
// error line and the apps button. After the hand-off it stays hidden for the rest of the run,
// while its sign-in state stays alive for the re-check on resume.
class MenuScene : public engine::Scene, private SignInFields {
 public:
  explicit MenuScene(app::App& app);
  ~MenuScene() override;

  void create(engine::Group& view, const std::any& params) override;
  void show(engine::ScenePhase phase, engine::Group& view, const std::any& params) override;
  void hide(engine::ScenePhase phase, engine::Group& view) override;

  bool loginEnabled() const { return loginEnabled_; }

 private:
  void buildForm(engine::Group& view);
  void onUsernameEdit(const engine::EditEvent& event);
  void onPasswordEdit(const engine::EditEvent& event);
  void enableDisableLogin();
  void showLoginHint();
  void onLoginBtnRelease();
  void showFields(bool shown);
  void dismissKeyboard();

  void onSystem(engine::SystemEvent event);
  void onNotification(const engine::Notification& notification);

  // SignInFields
  std::string username() const override;
  std::string password() const override;
  void clearPassword() override;
  void setErrorLine(const std::string& text) override;

  app::App& app_;
  SignInFlow flow_;
  engine::TextInput* usernameField_ = nullptr;
  engine::TextInput* passwordField_ = nullptr;
  engine::ImageButton* loginButton_ = nullptr;
  engine::Text* loginLabel_ = nullptr;
  engine::Image* errorImage_ = nullptr;
  engine::Text* errorLine_ = nullptr;
  double errorHeight_ = 0;  // the banner's least height
  double cardTop_ = 0;      // the banner's bottom edge stands just above it
  engine::Text* hintLine_ = nullptr;
  bool loginEnabled_ = true;
  bool sceneHidden_ = false;
  engine::Subscription systemEvents_;
  engine::Subscription notifications_;
  // Offered to the other screens through the life-cycle owner.
  engine::Subscription directoryRecheck_;
};

}  // namespace qmv::scenes
