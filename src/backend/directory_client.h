#pragma once

#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "backend/rest_client.h"

namespace qmv::backend {

// What the practice directory said, as the backend passed it on: plain text, or nothing when no
// answer came.
struct DirectoryAnswer {
  bool networkError = false;
  int status = 0;
  std::string text;

  // The directory reports trouble inside its text, so one of its markers anywhere (also inside a
  // value) makes the whole answer a failure; each caller may add markers of its own. An answer
  // with an HTTP status outside 2xx is a failure too, whatever its text says.
  bool failed(std::initializer_list<std::string_view> extraMarkers = {}) const;
  // The directory answers in XML, an account record in JSON; any other text (a proxy's or web
  // server's page in its place) is not the directory speaking.
  bool isXmlOrJson() const;
};

// The extra failure markers of the two callers that add one.
inline constexpr std::string_view kSignInFailureMarker = "eeeeeee";
inline constexpr std::string_view kEmptyTherapistList = "<therapists></therapists>";

using DirectoryCallback = std::function<void(const DirectoryAnswer&)>;

// Reads the practice directory through the backend's functions: the backend holds the
// directory's address and key, and passes on of each answer only what the asker may see. Each
// request calls its callback exactly once, later on the loop, never inside the call. No queue and
// no retry: every caller keeps its own state.
class DirectoryClient {
 public:
  explicit DirectoryClient(RestClient& rest) : rest_(rest) {}

  // The parent list's entries of the user name; an entry carries its password only when it is
  // the one given, which is all the phone learns of it.
  void requestParentList(const std::string& username, const std::string& password,
                         DirectoryCallback callback);
  // The entries of the parent whom the visitor code stands for, without a password.
  void requestVisitorParentList(const std::string& visitorCode, DirectoryCallback callback);
  // The therapist record of the user name, empty unless the password is the therapist's.
  void requestTherapist(const std::string& username, const std::string& password,
                        DirectoryCallback callback);
  // The therapists the session may write to; needs the session of a signed-in user.
  void requestTherapistList(DirectoryCallback callback);

 private:
  void ask(const char* function, const nlohmann::json& params, DirectoryCallback callback);

  RestClient& rest_;
};

}  // namespace qmv::backend
