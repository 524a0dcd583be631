#include "core/profile_view.h"

#include "core/record_fields.h"

namespace qmv::core {

ProfileView profileView(const nlohmann::json& profile) {
  ProfileView view;
  view.visitor = readFlag(profile, "visitor");
  view.parentID = readId(profile, "parentID");
  view.therapistID = readId(profile, "therapistID");
  if (profile.is_object()) {
    const auto pids = profile.find("pids");
    if (pids != profile.end() && pids->is_array()) {
      for (const auto& pid : *pids) view.pids.push_back(readId(pid));
    }
  }
  view.username = readText(profile, "username");
  view.name = readText(profile, "name");
  view.langPreference = readText(profile, "langPreference");
  view.language = languageOf(view.langPreference);
  if (profile.is_object()) {
    const auto signedVisit = profile.find("signedVisit");
    if (signedVisit != profile.end() && readId(*signedVisit, "parentID") == view.parentID) {
      view.signedVisitDate = readText(*signedVisit, "date");
    }
  }
  return view;
}

}  // namespace qmv::core
