#include "app/sign_out.h"

#include "app/app.h"
#include "app/scene_names.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scenes.h"

namespace qmv::app {

SignOut::SignOut(App& app) : app_(app) {}

void SignOut::signOut() {
  if (underWay_) return;
  underWay_ = true;
  app_.banner().hide();
  app_.platform().activity().setOn(true);
  app_.installation().leaveChannels(lifetime_.bind([this] { endSession(); }));
}

void SignOut::endSession() {
  // A backend that gives the app its master key opened no session to end.
  if (app_.rest().getSessionToken().empty()) {
    forget();
    return;
  }
  app_.rest().logoutUser(lifetime_.bind([this](const backend::ParseResponse& answer) {
    if (!answer.ok()) engine::log::warn("the backend did not confirm the end of the session");
    forget();
  }));
}

void SignOut::forget() {
  app_.rest().clearSessionToken();
  app_.profiles().forgetPerson();
  // The next person's first screen puts their broadcasts in front of them.
  app_.lifecycle().calledCheckBroadcastMsgs = false;
  auto& scenes = app_.platform().scenes();
  // The login screen is hidden while another is shown: built again, it starts as on a new run.
  scenes.removeScene(scene::kMenu);
  scenes.gotoScene(scene::kMenu, {engine::SceneEffect::None, 0, {}});
  for (const char* screen : {scene::kMessages, scene::kBubbleMessages, scene::kShorthandMessages,
                             scene::kSignature, scene::kSettings}) {
    scenes.removeScene(screen);
  }
  app_.platform().activity().setOn(false);
  underWay_ = false;
}

}  // namespace qmv::app
