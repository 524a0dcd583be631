#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/language.h"
#include "engine/text_scale.h"

namespace qmv::core {

// The profile's fields that screens ask about, read once from the record. Each field reads
// tolerantly: missing or of another type, it takes its default, so a damaged profile shows as
// nobody signed in rather than stopping a screen.
struct ProfileView {
  bool visitor = false;
  long long parentID = 0;
  long long therapistID = 0;
  // One entry per child, in the profile's order; an entry that is no id reads as 0.
  std::vector<long long> pids;
  std::string username;
  std::string name;
  // As stored: "" until the user has chosen. The texts follow `language`.
  std::string langPreference;
  Language language = Language::Both;
  // The reader's text size (`textSize`), a step of engine::kTextSizeSteps in percent. Anything
  // else (missing, a text, a fraction, a size between the steps) reads as the plain size.
  int textSize = engine::kPlainTextSize;
  // The local date ("%Y-%m-%d") on which this parent's last signature was received; empty when
  // none was, or when it was another parent's on this phone.
  std::string signedVisitDate;

  bool isParent() const { return parentID > 0; }
  bool isSignedIn() const { return parentID > 0 || therapistID > 0; }
};

ProfileView profileView(const nlohmann::json& profile);

}  // namespace qmv::core
