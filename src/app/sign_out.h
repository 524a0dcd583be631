#pragma once

#include <functional>

#include "engine/lifetime.h"

namespace qmv::app {

class App;

// Ends the signed-in person's use of this phone: the device's installation leaves their channels
// while their session may still change it, the backend ends the session, and the phone forgets
// them (profile and keychain). Then the login screen comes up anew, and every other screen is
// dropped, so that the next person's screens are built for them.
class SignOut {
 public:
  explicit SignOut(App& app);

  void signOut();
  bool underWay() const { return underWay_; }

 private:
  void endSession();
  void forget();

  App& app_;
  bool underWay_ = false;
  engine::Lifetime lifetime_;
};

}  // namespace qmv::app
