#include "scenes/menu/sign_in_error_text.h"

namespace qmv::scenes {

std::string signInErrorText(const std::string& langPreference, SignInError kind) {
  const bool english = langPreference == "english";
  if (kind == SignInError::Network) {
    return english ? "ERROR:\nlogin failed - network error"
                   : "ERROR:\nerror de inicio de sesion - error de red";
  }
  return english ? "ERROR:\nusername and/or password is invalid"
                 : "ERROR:\nel usuario y/o la contraseña no son válidos";
}

}  // namespace qmv::scenes
