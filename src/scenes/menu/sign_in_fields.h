#pragma once

#include <string>

namespace qmv::scenes {

// What the sign-in reads from and writes to the login screen. Answers are judged against the
// fields as they are when each answer arrives, so the flow asks every time.
class SignInFields {
 public:
  virtual ~SignInFields() = default;
  virtual std::string username() const = 0;
  virtual std::string password() const = 0;
  virtual void clearPassword() = 0;
  // An empty text empties the line and hides the error image; an error shows both.
  virtual void setErrorLine(const std::string& text) = 0;
};

}  // namespace qmv::scenes
