/*
 * Remembers the local day for which the backend last showed the visit signed. check() asks for
 * today's signatures and stores that day or clears it, and isSigned() compares it with the current
 * day, so the mark lapses at midnight without another request.
 */
#include "scenes/messages/signed_today.h"

#include <algorithm>

#include "core/local_date.h"
#include "engine/loop.h"

namespace qmv::scenes {

bool everyChildSigned(const std::vector<long long>& pids,
                      const std::vector<backend::signature::SignedVisit>& signedVisits) {
  // all_of is true for an empty list, which would report a visit signed with no signature at all.
  if (pids.empty()) return !signedVisits.empty();
  return std::all_of(pids.begin(), pids.end(), [&signedVisits](long long pid) {
    return std::any_of(signedVisits.begin(), signedVisits.end(),
                       [pid](const auto& visit) { return visit.pid == pid; });
  });
}

SignedToday::SignedToday(backend::RestClient& rest, engine::Loop& loop)
    : rest_(rest), loop_(loop) {}

void SignedToday::check(long long parentId, const std::vector<long long>& pids,
                        std::function<void()> onAnswer) {
  // Without a parent nothing is asked, and onAnswer does not run.
  if (parentId <= 0) return;
  // Fixed when asking: a signed answer that arrives after midnight is stored under the day it was
  // asked for, and isSigned() stays false.
  const std::string today = core::localDateText(loop_.now());
  lifetime_.renew();
  backend::signature::querySignedOn(
      rest_, parentId, today,
      lifetime_.bind([this, pids, today, onAnswer = std::move(onAnswer)](
                         backend::Found<backend::signature::SignedVisit> found) {
        if (found.ok) signedDay_ = everyChildSigned(pids, found.records) ? today : "";
        if (onAnswer) onAnswer();
      }));
}

bool SignedToday::isSigned() const {
  return !signedDay_.empty() && signedDay_ == core::localDateText(loop_.now());
}

SignAgainQuestion signAgainQuestion(core::Language language) {
  using core::Joiner;
  using core::localized;
  return {localized(language, "Signed Today", "Firmada Hoy", Joiner::Label),
          localized(language, "Today's visit is signed already. Do you want to sign again?",
                    "La visita de hoy ya está firmada. ¿Quiere firmar otra vez?", Joiner::Message),
          // As the version gate's: a longer label does not fit its half of the alert in both
          // languages.
          {"NO", localized(language, "YES", "Sí", Joiner::Label)}};
}

}  // namespace qmv::scenes
