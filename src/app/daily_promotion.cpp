#include "app/daily_promotion.h"

#include <nlohmann/json.hpp>

#include "core/profile_store.h"

namespace qmv::app {
namespace {

constexpr const char* kField = "lastAdShownDate";
constexpr std::int64_t kDaySeconds = 86'400;
// A first showing is dated a day and an hour back, so that it is due at once.
constexpr std::int64_t kFirstShowingBack = 90'000;

}  // namespace

bool takeDailyPromotion(core::ProfileStore& profiles, std::int64_t nowMs) {
  const std::int64_t now = nowMs / 1000;
  auto profile = profiles.loadGameData();
  if (!profile.contains(kField) || !profile[kField].is_number()) {
    profile[kField] = now - kFirstShowingBack;
    profiles.saveGameData(profile);
  }
  // Read as a number of any kind: another writer may have stored a fraction.
  if (!(profile[kField].get<double>() + kDaySeconds < static_cast<double>(now))) return false;
  profile[kField] = now;
  profiles.saveGameData(profile);
  return true;
}

}  // namespace qmv::app
