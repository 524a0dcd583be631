#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/alerts.h"
#include "engine/subscription.h"

namespace qmv::engine {
class Loop;
}
namespace qmv::backend {
class RestClient;
}

namespace qmv::core {
class ProfileStore;
}

namespace qmv::app {

// Keeps the parent informed while a signature is saved: a "Saving" alert without buttons, closed
// by success or after 10 seconds; on success a "Signature received" alert and the day kept in the
// profile, so that the signature row can tell that today's visit is signed; and one "Please sign
// again" error per failure, which becomes a push to the user's own channel while the app is in
// the background.
class SaveProgressNotice {
 public:
  SaveProgressNotice(engine::Loop& loop, engine::Alerts& alerts, core::ProfileStore& profiles,
                     backend::RestClient& rest);

  engine::AlertId showSavingAlert();
  void dismissSavingAlert(std::optional<engine::AlertId> alert = std::nullopt);
  // The cause names what failed for the log; the user sees the same error for every cause.
  void showSigError(const std::string& cause);
  // Signing again would not help a signer whose profile names no patient: the error says why.
  void showNoPatientError();
  void clearFailure(std::optional<engine::AlertId> alert = std::nullopt);
  // The first record of a signing holds its image: nothing is pending, the saving alert closes,
  // the day is kept in the profile (`signedVisit`), the parent is told when the app is in front,
  // and every listener hears of it.
  void signatureReceived(std::optional<engine::AlertId> alert = std::nullopt);
  engine::Subscription onSignatureReceived(std::function<void()> listener);
  // A retry is under way: should the saving alert close before it ends, the signing failed.
  void updateFailure() { canShowSigFailure_ = true; }

  // The app leaves the foreground (or exits): a pending failure is reported now, as a push.
  void appSuspended();
  void appResumed() { appSuspended_ = false; }

  bool canShowSigFailure() const { return canShowSigFailure_; }
  std::optional<engine::AlertId> savingAlert() const { return savingAlert_; }

 private:
  engine::Loop& loop_;
  engine::Alerts& alerts_;
  core::ProfileStore& profiles_;
  backend::RestClient& rest_;
  std::optional<engine::AlertId> savingAlert_;
  bool canShowSigFailure_ = false;
  bool appSuspended_ = false;
  // Shared with the subscriptions, so a handle that outlives the notice cancels nothing.
  std::shared_ptr<std::map<int, std::function<void()>>> receivedListeners_ =
      std::make_shared<std::map<int, std::function<void()>>>();
  int nextListener_ = 0;
};

}  // namespace qmv::app
