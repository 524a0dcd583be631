/*
 * Copies the JSON record into a plain ProfileView, one field at a time through the tolerant
 * readers, so a damaged field falls back to its default. The order matters for two pairs: the
 * language follows from the stored preference, and the visit date is compared with the parentID
 * read before it.
 */
#include "core/profile_view.h"

#include "core/record_fields.h"

namespace qmv::core {
namespace {

int readTextSize(const nlohmann::json& profile) {
  if (!profile.is_object()) return engine::kPlainTextSize;
  const auto size = profile.find("textSize");
  if (size == profile.end() || !size->is_number()) return engine::kPlainTextSize;
  // A step of another writer's may come as 150.0; 150.5 is no step.
  const double percent = size->get<double>();
  // Compared as doubles, so 150.0 matches a step of 150, while 150.5 matches none and falls
  // through to the plain size.
  for (const int step : engine::kTextSizeSteps) {
    if (percent == step) return step;
  }
  return engine::kPlainTextSize;
}

}  // namespace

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
  view.textSize = readTextSize(profile);
  if (profile.is_object()) {
    const auto signedVisit = profile.find("signedVisit");
    if (signedVisit != profile.end() && readId(*signedVisit, "parentID") == view.parentID) {
      view.signedVisitDate = readText(*signedVisit, "date");
    }
  }
  return view;
}

}  // namespace qmv::core
