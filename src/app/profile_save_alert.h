#pragma once

#include <string>

#include "core/language.h"
#include "engine/alerts.h"
#include "engine/subscription.h"

namespace qmv::core {
class ProfileStore;
}

namespace qmv::app {

// The alert's text, in the preference's form.
std::string profileNotSavedTitle(core::Language language);
std::string profileNotSavedMessage(core::Language language);

// Tells the user when the phone cannot save its profile (its storage may be full): one alert as
// saving begins to fail, none while one is still open, and the next only after a save has
// succeeded in between. What was stored before stays the profile.
class ProfileSaveAlert {
 public:
  ProfileSaveAlert(engine::Alerts& alerts, core::ProfileStore& profiles);

 private:
  void show();

  engine::Alerts& alerts_;
  core::ProfileStore& profiles_;
  engine::AlertId shown_ = 0;
  engine::Subscription failures_;
};

}  // namespace qmv::app
