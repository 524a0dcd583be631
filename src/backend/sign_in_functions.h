#pragma once

#include <string_view>

namespace qmv::backend {

// The backend's functions that a phone calls before it has a session: the sign-in itself, which
// answers the session, and the two directory look-ups that decide who signs in.
inline constexpr const char* kSignInFunction = "signIn";
inline constexpr const char* kDirectoryParentListFunction = "directoryParentList";
inline constexpr const char* kDirectoryTherapistFunction = "directoryTherapist";
// The practice's therapists as the session may see them: only with a session.
inline constexpr const char* kDirectoryTherapistListFunction = "directoryTherapistList";

inline bool isSignInFunction(std::string_view function) {
  return function == kSignInFunction || function == kDirectoryParentListFunction ||
         function == kDirectoryTherapistFunction;
}

}  // namespace qmv::backend
