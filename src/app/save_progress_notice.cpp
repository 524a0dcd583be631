/*
 * Steers a signature save through its alerts, from "Saving" to either a receipt or one error. Two
 * pieces of state drive it: the id of the open saving alert, and a flag that a failure is pending
 * while a retry runs. Closing the saving alert, by timer or by a call, turns a pending failure
 * into the error, so the paths that succeed clear the flag before they close it. A second flag,
 * set while the app is suspended, decides between an alert on the phone and a push.
 */
#include "app/save_progress_notice.h"

#include "backend/push_messages.h"
#include "backend/rest_client.h"
#include "core/language.h"
#include "core/local_date.h"
#include "core/profile_store.h"
#include "core/record_fields.h"
#include "engine/log.h"
#include "engine/loop.h"

namespace qmv::app {
namespace {

constexpr std::int64_t kSavingAlertMs = 10'000;

}  // namespace

SaveProgressNotice::SaveProgressNotice(engine::Loop& loop, engine::Alerts& alerts,
                                       core::ProfileStore& profiles, backend::RestClient& rest)
    : loop_(loop), alerts_(alerts), profiles_(profiles), rest_(rest) {}

engine::AlertId SaveProgressNotice::showSavingAlert() {
  // A new save starts with no failure pending; updateFailure() has to be called after this to mark
  // a retry.
  canShowSigFailure_ = false;
  if (!savingAlert_) {
    const core::Language lang = profiles_.view().language;
    savingAlert_ = alerts_.show(
        core::localized(lang, "Saving", "Guardando", core::Joiner::Label),
        core::localized(lang, "Please wait...", "Por favor espera...", core::Joiner::Message), {});
  }
  // Never cancelled: a timer left from an earlier save may close a later alert early, and then
  // finds no alert, or reports the failure that is pending at that moment.
  loop_.after(kSavingAlertMs, [this] { dismissSavingAlert(); });
  // Holds a value on both paths: a save that starts while the alert is up gets the id of that same
  // alert, not a second one.
  return *savingAlert_;
}

// Without an argument it closes the saving alert. If there is none either, it returns before the
// pending failure is looked at, which then stays pending.
void SaveProgressNotice::dismissSavingAlert(std::optional<engine::AlertId> alert) {
  const std::optional<engine::AlertId> target = alert ? alert : savingAlert_;
  if (!target) return;
  alerts_.cancel(*target);
  // An id other than the saving alert's leaves that one tracked, so its timer can still close it.
  if (target == savingAlert_) savingAlert_.reset();
  // The id is already reset here, so the dismissal inside showSigError() does not close the same
  // alert twice.
  if (canShowSigFailure_) showSigError("the saving alert closed while a retry was running");
}

void SaveProgressNotice::showSigError(const std::string& cause) {
  engine::log::warn("signature not saved: " + cause);
  // Must come before the dismissal: with the flag still set, dismissSavingAlert() would call back
  // into this method and report the failure twice.
  canShowSigFailure_ = false;
  dismissSavingAlert();
  if (!appSuspended_) {
    const core::Language lang = profiles_.view().language;
    alerts_.show("ERROR",
                 core::localized(lang, "Please sign again", "Por favor firma otra vez",
                                 core::Joiner::Message),
                 {"OK"});
  } else {
    rest_.sendPush(backend::push::signatureError(profiles_.view()),
                   [](const backend::ParseResponse&) {});
  }
}

void SaveProgressNotice::showNoPatientError() {
  engine::log::warn("signature not saved: the profile holds no patient");
  const core::Language lang = profiles_.view().language;
  alerts_.show("ERROR",
               core::localized(lang,
                               "Your signature could not be recorded: no patient is linked to "
                               "your account. Please call the office.",
                               "No se pudo registrar su firma: no hay ningún paciente vinculado a "
                               "su cuenta. Por favor llame a la oficina.",
                               core::Joiner::Message),
               {"OK"});
}

void SaveProgressNotice::clearFailure(std::optional<engine::AlertId> alert) {
  canShowSigFailure_ = false;
  dismissSavingAlert(alert);
}

void SaveProgressNotice::signatureReceived(std::optional<engine::AlertId> alert) {
  // Clears the pending failure first, so closing the alert reports no error for a signature that
  // has arrived.
  clearFailure(alert);
  auto profile = profiles_.loadGameData();
  // The day is stored together with the parent's id, so the entry tells whose visit was signed as
  // well as when.
  profile["signedVisit"] = {{"date", core::localDateText(loop_.now())},
                            {"parentID", core::readId(profile, "parentID")}};
  profiles_.saveGameData(profile);
  if (!appSuspended_) {
    const core::Language lang = profiles_.view().language;
    alerts_.show(core::localized(lang, "Signature received", "Firma recibida", core::Joiner::Label),
                 core::localized(lang, "Today's visit is signed.", "La visita de hoy está firmada.",
                                 core::Joiner::Message),
                 {"OK"});
  }
  // A copy: a listener may end its subscription while it is called.
  const auto listeners = *receivedListeners_;
  for (const auto& [id, listener] : listeners) listener();
}

engine::Subscription SaveProgressNotice::onSignatureReceived(std::function<void()> listener) {
  const int id = nextListener_++;
  (*receivedListeners_)[id] = std::move(listener);
  // The handle holds the listener map weakly and erases by id; ids only count up, so ending one
  // subscription cannot remove a later listener.
  return engine::Subscription(
      [held = std::weak_ptr<std::map<int, std::function<void()>>>(receivedListeners_), id] {
        if (const auto listeners = held.lock()) listeners->erase(id);
      });
}

void SaveProgressNotice::appSuspended() {
  // Set before the check below, so that showSigError() takes the push branch.
  appSuspended_ = true;
  if (canShowSigFailure_) showSigError("the app left the foreground during a retry");
}

}  // namespace qmv::app
