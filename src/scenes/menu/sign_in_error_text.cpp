#include "scenes/menu/sign_in_error_text.h"

namespace qmv::scenes {

std::string signInErrorText(core::Language language, SignInError kind) {
  const bool english = language == core::Language::English;
  if (kind == SignInError::Network) {
    return english ? "ERROR:\nlogin failed - network error"
                   : "ERROR:\nerror de inicio de sesion - error de red";
  }
  return english ? "ERROR:\nusername and/or password is invalid"
                 : "ERROR:\nel usuario y/o la contraseña no son válidos";
}

std::string profileNotSavedText(core::Language language) {
  return "ERROR:\n" + core::localized(language,
                                      "this phone could not save the sign-in: free some space "
                                      "and try again",
                                      "este teléfono no pudo guardar el inicio de sesión: libere "
                                      "espacio e inténtelo de nuevo",
                                      core::Joiner::Message);
}

}  // namespace qmv::scenes
