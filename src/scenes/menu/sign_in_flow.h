#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "backend/account_answer.h"
#include "backend/directory_client.h"
#include "calendar/calendar_refresh.h"
#include "engine/lifetime.h"
#include "engine/scenes.h"
#include "scenes/menu/sign_in_error_text.h"
#include "scenes/menu/sign_in_fields.h"

namespace qmv::app {
class App;
}

namespace qmv::scenes {

// Finds out who signs in on the login screen (a parent in the directory's parent list, a
// therapist record, an account record in JSON form, or a visitor holding a code that stands for
// a parent), writes the identity into the profile, registers the device for pushes and hands
// over to the conversation list. Its state lives for the whole run: after sign-in the
// conversation list runs the directory query again on every return to the foreground.
class SignInFlow {
 public:
  SignInFlow(app::App& app, SignInFields& fields);
  SignInFlow(const SignInFlow&) = delete;
  SignInFlow& operator=(const SignInFlow&) = delete;

  // Log In, once the screen has found it enabled.
  void onLoginBtnRelease();
  // The re-check on resume: the parent list again, judged against the stored password, since
  // the password field was emptied when the screen was hidden.
  void resetAndCallSetURL();
  // The directory query for the fields as they are now.
  void setURL();
  void networkListener(const backend::DirectoryAnswer& answer);
  // The error report, or the wait step: the next query, or the delayed hand-off.
  void showLoading(bool queryForLogin, bool isError, SignInError kind = SignInError::Login);
  // The hand-off to the conversation list.
  void hideLoading();

  bool loggedIn() const { return loggedIn_; }
  // Somebody signed in on the login screen since the app started.
  bool signedInThisRun() const { return signedInThisRun_; }

 private:
  void startVisitorSignIn(const std::string& visitorCode);
  void parentListStep(const std::string& parentList);
  void accountStep(const std::string& text);
  void takeAccountRecord(const backend::AccountRecord& record);
  void takeTherapistRecord(const std::string& text, const std::string& directoryPassword);
  // The installation and install log, and, for a backend that gives the app no master key, the
  // backend session that its pushes need.
  void registerDevice();
  // Saves the signed-in identity; when the phone cannot store it, the sign-in ends with the
  // error line and false.
  bool keepIdentity(const nlohmann::json& profile);
  // P: the password that this moment's comparison is made with.
  std::string comparedPassword();
  void after(std::int64_t ms, std::function<void()> step);
  void handOffToList(engine::SceneChange change);

  app::App& app_;
  SignInFields& fields_;
  calendar::CalendarRefresh calendar_;
  int numQueries_ = 0;
  std::string visitorCode_;  // the code a visitor signs in with, for the backend's own check
  std::optional<bool> badPassword_;
  bool ignorePasswordError_ = false;
  bool ignoreNetworkError_ = false;
  bool loggedIn_ = false;
  bool recheck_ = false;
  bool registered_ = false;  // the device was registered for this Log In
  bool signedInThisRun_ = false;
  engine::Lifetime lifetime_;
};

}  // namespace qmv::scenes
