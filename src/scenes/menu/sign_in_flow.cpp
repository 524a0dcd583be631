#include "scenes/menu/sign_in_flow.h"

#include "app/app.h"
#include "app/scene_names.h"
#include "backend/directory_text.h"
#include "core/local_date.h"
#include "core/record_fields.h"
#include "engine/platform.h"
#include "scenes/menu/sign_in_answers.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;

constexpr std::int64_t kParentHandOffMs = 2000;
constexpr std::int64_t kDelayedHandOffMs = 1000;
constexpr std::int64_t kHandOffMs = 500;
constexpr std::int64_t kFadeMs = 500;
constexpr std::int64_t kSlideDownMs = 1000;

bool isVisitor(const json& profile) { return core::readFlag(profile, "visitor"); }

// The whole local date counts: the same day of the month in another month is another day.
bool checkedToday(const json& lastPIDCheck, std::int64_t nowMs) {
  if (!lastPIDCheck.is_object()) return false;
  const json today = core::dateRecord(nowMs);
  for (const char* field : {"year", "month", "day"}) {
    const auto it = lastPIDCheck.find(field);
    // A missing, non-numeric or differing field means not checked today, so Log In asks the
    // directory again.
    if (it == lastPIDCheck.end() || !it->is_number() || *it != today[field]) return false;
  }
  return true;
}

// An empty password is no password: it never matches, not even another empty one.
bool samePassword(const std::string& a, const std::string& b) { return !a.empty() && a == b; }

}  // namespace

SignInFlow::SignInFlow(app::App& app, SignInFields& fields)
    : app_(app), fields_(fields), calendar_(app.rest(), app.profiles(), app.platform().loop()) {}

void SignInFlow::after(std::int64_t ms, std::function<void()> step) {
  app_.platform().loop().after(ms, lifetime_.bind(std::move(step)));
}

void SignInFlow::onLoginBtnRelease() {
  fields_.setErrorLine("");
  numQueries_ = 0;
  recheck_ = false;
  registered_ = false;
  json profile = app_.profiles().loadGameData();
  const bool returningUser = fields_.username() == core::readText(profile, "username") &&
                             samePassword(fields_.password(), core::readText(profile, "password"));
  if (!returningUser) {
    showLoading(true, false);
    return;
  }
  registerDevice();
  const auto lastCheck = profile.find("lastPIDCheck");
  if (lastCheck == profile.end() || !lastCheck->is_object() || !lastCheck->contains("day")) {
    profile["lastPIDCheck"] = json{{"day", -1}};
    app_.profiles().saveGameData(profile);
  }
  showLoading(!checkedToday(profile["lastPIDCheck"], app_.platform().loop().now()), false);
  if (core::readText(profile, "name").empty() && core::readId(profile, "parentID") == 0) {
    setURL();
  }
}

void SignInFlow::resetAndCallSetURL() {
  numQueries_ = 0;
  recheck_ = true;
  setURL();
}

void SignInFlow::setURL() {
  const std::string username = fields_.username();
  const std::string password = fields_.password();
  const std::string& accessCode = app_.settings().visitorAccessCode;
  if (!accessCode.empty() && (password == accessCode || username == accessCode)) {
    startVisitorSignIn(password == accessCode ? username : password);
    return;
  }
  json profile = app_.profiles().loadGameData();
  profile["visitor"] = false;
  app_.profiles().saveGameData(profile);
  // The password travels to the backend, which hands it back in the answer only where it is the
  // directory's: the comparison on the phone is with that echo.
  auto onAnswer =
      lifetime_.bind([this](const backend::DirectoryAnswer& answer) { networkListener(answer); });
  if (numQueries_ == 0) {
    app_.directory().requestParentList(username, comparedPassword(), onAnswer);
  } else {
    app_.directory().requestTherapist(username, comparedPassword(), onAnswer);
  }
}

// Only the backend reads the visitor codes: it answers the entries of the parent whom the code
// stands for, or none.
void SignInFlow::startVisitorSignIn(const std::string& visitorCode) {
  visitorCode_ = visitorCode;
  json profile = app_.profiles().loadGameData();
  profile["visitor"] = true;
  app_.profiles().saveGameData(profile);
  app_.directory().requestVisitorParentList(
      visitorCode,
      lifetime_.bind([this](const backend::DirectoryAnswer& answer) { networkListener(answer); }));
}

std::string SignInFlow::comparedPassword() {
  if (!recheck_) return fields_.password();
  return core::readText(app_.profiles().loadGameData(), "password");
}

void SignInFlow::networkListener(const backend::DirectoryAnswer& answer) {
  // The parent list holds every parent's password: it is read here and kept nowhere.
  if (answer.failed({backend::kSignInFailureMarker}) || !answer.isXmlOrJson()) {
    const json profile = app_.profiles().loadGameData();
    // Without a usable answer the stored password is all there is to compare with, so a user who
    // signed in before can get in offline. On a re-check both sides are the stored password, which
    // match unless it is empty.
    if (samePassword(core::readText(profile, "password"), comparedPassword())) {
      ignoreNetworkError_ = true;
      handOffToList({engine::SceneEffect::Fade, kFadeMs});
    } else {
      showLoading(false, true, SignInError::Network);
    }
  } else if (answer.text.find("parents") != std::string::npos) {
    parentListStep(answer.text);
  } else {
    accountStep(answer.text);
  }
  calendar_.getPreemptivesAndPtCalDays();
}

void SignInFlow::parentListStep(const std::string& parentList) {
  json profile = app_.profiles().loadGameData();
  profile["pids"] = json::array();
  // An accepted visitor code stands for the parent's password: the visitor takes the entries of
  // the parent whom the code named (all the backend answers), compares no password and keeps the
  // stored one.
  const bool visitor = isVisitor(profile);
  const std::string username = fields_.username();
  const auto entries = visitor ? namedEntries(parentList) : userEntries(parentList, username);
  if (entries.empty()) {
    // Therapists are not in the parent list: a name it lacks may be a therapist's.
    if (!visitor && numQueries_ == 0) {
      numQueries_ = 1;
      showLoading(true, false);
    } else {
      showLoading(false, true, SignInError::Login);
    }
    return;
  }
  bool identityTaken = false;
  for (const auto& entry : entries) {
    badPassword_ = false;
    const std::string typed = comparedPassword();
    if (!visitor && !samePassword(backend::tagValue(entry, "password").value_or(""), typed)) {
      badPassword_ = true;
      showLoading(false, true, SignInError::Login);
      continue;
    }
    if (!visitor) profile["password"] = typed;
    profile["username"] = backend::tagValue(entry, "username").value_or(username);
    if (const auto pid = backend::tagNumber(entry, "pid")) profile["pids"].push_back(*pid);
    if (const auto parentId = backend::tagNumber(entry, "parentid"))
      profile["parentID"] = *parentId;
    if (!keepIdentity(profile)) return;
    if (!visitor) ignorePasswordError_ = true;
    identityTaken = true;
  }
  if (identityTaken) registerDevice();
  if (badPassword_ == false) {
    after(kParentHandOffMs, [this] {
      if (badPassword_ != false) return;
      handOffToList({engine::SceneEffect::Fade, kFadeMs});
      hideLoading();
    });
  }
}

void SignInFlow::accountStep(const std::string& text) {
  const backend::AccountAnswer answer = backend::readAccountAnswer(text);
  json profile = app_.profiles().loadGameData();
  const bool visitor = isVisitor(profile);
  const bool passwordMatches = samePassword(answer.password, comparedPassword());
  // A visitor's code stands for a parent's account, never for a therapist record.
  if (numQueries_ == 0 && answer.isAccountRecord() && (passwordMatches || visitor || loggedIn_)) {
    takeAccountRecord(*answer.record);
    return;
  }
  if (numQueries_ == 1 && !visitor && (passwordMatches || loggedIn_)) {
    takeTherapistRecord(text, answer.password);
    return;
  }
  profile["lastPIDCheck"] = core::dateRecord(app_.platform().loop().now());
  app_.profiles().saveGameData(profile);
  if (numQueries_ == 0) {
    numQueries_ = 1;
    showLoading(true, false);
  } else {
    showLoading(false, true, SignInError::Login);
  }
}

void SignInFlow::takeAccountRecord(const backend::AccountRecord& record) {
  const std::string username = fields_.username();
  json profile = app_.profiles().loadGameData();
  profile["therapistID"] = 0;
  profile["pids"] = record.pids;
  profile["parentID"] = record.parentid;
  profile["name"] = username;
  profile["username"] = username;
  profile["lastPIDCheck"] = core::dateRecord(app_.platform().loop().now());
  if (!isVisitor(profile)) profile["password"] = record.password;
  if (!keepIdentity(profile)) return;
  registerDevice();
  hideLoading();
}

void SignInFlow::takeTherapistRecord(const std::string& text,
                                     const std::string& directoryPassword) {
  const std::string username = fields_.username();
  json profile = app_.profiles().loadGameData();
  profile["parentID"] = 0;
  profile["pids"] = json::array();
  profile["therapistID"] = backend::tagNumber(text, "tid").value_or(0);
  profile["name"] = backend::tagValue(text, "firstName").value_or(username);
  profile["username"] = username;
  profile["password"] = directoryPassword;
  profile["lastPIDCheck"] = core::dateRecord(app_.platform().loop().now());
  if (!keepIdentity(profile)) return;
  registerDevice();
  hideLoading();
}

bool SignInFlow::keepIdentity(const json& profile) {
  if (app_.profiles().saveGameData(profile)) return true;
  // The phone would go on as somebody it does not remember: the sign-in stops here, with the
  // profile stored before, and the user is told why.
  badPassword_ = true;
  app_.platform().activity().setOn(false);
  fields_.setErrorLine(profileNotSavedText(app_.profiles().view().language));
  fields_.clearPassword();
  return false;
}

void SignInFlow::registerDevice() {
  // A returning user is registered at Log In, before the directory's answer takes the same
  // identity again: one registration a sign-in.
  if (registered_) return;
  registered_ = true;
  // A re-check on resume keeps the session of the sign-in it checks again. The session is asked
  // for first: the requests that follow wait for it, as everything the backend is asked for this
  // user needs it.
  if (!recheck_ && !app_.rest().hasMasterKey()) {
    json credential =
        isVisitor(app_.profiles().loadGameData())
            ? json{{"visitorCode", visitorCode_}}
            : json{{"username", fields_.username()}, {"password", comparedPassword()}};
    app_.session().open(std::move(credential));
  }
  app_.installation().createInstallation(app_.lifecycle().pushToken());
  app_.installation().createInstallLog();
}

void SignInFlow::showLoading(bool queryForLogin, bool isError, SignInError kind) {
  auto& activity = app_.platform().activity();
  if (isError && !ignoreNetworkError_ && !ignorePasswordError_) {
    const core::ProfileView user = app_.profiles().view();
    activity.setOn(false);
    fields_.setErrorLine(signInErrorText(user.language, kind));
    // Wrong credentials take the password; the name typed stays for the next try.
    if (kind != SignInError::Network) fields_.clearPassword();
    return;
  }
  activity.setOn(true);
  if (queryForLogin) {
    setURL();
  } else {
    after(kDelayedHandOffMs, [this] { hideLoading(); });
  }
}

void SignInFlow::hideLoading() {
  // Set at once, while the change of scene follows 500 ms later, so an answer arriving in between
  // already finds the user logged in.
  loggedIn_ = true;
  after(kHandOffMs, [this] { handOffToList({engine::SceneEffect::SlideDown, kSlideDownMs}); });
}

// A sign-in hands over to the list. A re-check on resume only ends its busy indicator: the user
// stays on the screen they came back to, where a half-typed text or a half-drawn signature may
// wait, and the list, when it is the one shown, refreshes itself on resume.
void SignInFlow::handOffToList(engine::SceneChange change) {
  if (recheck_) {
    app_.platform().activity().setOn(false);
    return;
  }
  signedInThisRun_ = true;
  app_.platform().scenes().gotoScene(app::scene::kMessages, std::move(change));
}

}  // namespace qmv::scenes
