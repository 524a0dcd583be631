#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "engine/http.h"
#include "engine/loop.h"

namespace qmv::backend {

// What the practice directory said: plain text, or nothing when no answer came.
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

// Reads the practice directory's web API. Each request calls its callback exactly once, later on
// the loop, never inside the call. No queue and no retry: every caller keeps its own state.
class DirectoryClient {
 public:
  DirectoryClient(core::DirectorySettings settings, engine::Http& http, engine::Loop& loop);

  void requestParentList(DirectoryCallback callback);
  // The name travels as one percent-encoded path segment, so nothing in it can reach another
  // path or the query. An empty name, "." or ".." would still be read as a path step, so it is not
  // sent and answers as a name that the directory does not hold.
  void requestTherapistByUsername(const std::string& username, DirectoryCallback callback);
  void requestTherapistList(DirectoryCallback callback);

 private:
  void get(const std::string& path, DirectoryCallback callback);

  core::DirectorySettings settings_;
  engine::Http& http_;
  engine::Loop& loop_;
};

}  // namespace qmv::backend
