/*
 * Turns counts and ids into the wording of the status, the question and the result, keeping no
 * state. The question and its buttons go through core::localized; the other texts are English
 * only.
 */
#include "scenes/messages/group_result_text.h"

#include <algorithm>

namespace qmv::scenes {
namespace {

// Enough to find a few missed parents in the practice's files; a longer list would not fit the
// alert, and "Send again" reaches every one of them anyway.
constexpr std::size_t kNamedAtMost = 40;

// 1 gives "1 parent"; 0 and 104 take the plural.
std::string parents(std::size_t n) { return std::to_string(n) + (n == 1 ? " parent" : " parents"); }

}  // namespace

std::string sendQuestionText(core::Language language, std::size_t total) {
  const std::string n = std::to_string(total);
  return core::localized(language, "Send to " + parents(total) + "?",
                         "¿Enviar a " + n + (total == 1 ? " padre?" : " padres?"),
                         core::Joiner::Message);
}

std::string cancelButtonText(core::Language language) {
  return core::localized(language, "Cancel", "Cancelar", core::Joiner::Label);
}

std::string sendButtonText(core::Language language) {
  return core::localized(language, "Send", "Enviar", core::Joiner::Label);
}

std::string recipientCountText(std::size_t total) { return "To: " + parents(total); }

std::string sendingProgressText(std::size_t done, std::size_t total) {
  return "Sending: " + std::to_string(done) + " of " + parents(total);
}

std::string sentSummaryText(std::size_t reached, std::size_t total) {
  // From here on 118 of 120 gives "2 missed" on the second line; the subtraction is unsigned, so
  // reached must not exceed total.
  if (reached == total) return "Sent to all " + parents(total);
  return "Sent to " + std::to_string(reached) + " of " + parents(total) + "\n" +
         std::to_string(total - reached) + " missed";
}

std::string sentResultText(std::size_t reached, std::size_t total,
                           const std::vector<long long>& missed) {
  // Tested first, since 0 of 0 would otherwise read "Sent to all 0 parents".
  if (total == 0) return "No parents were found, so nothing was sent.";
  if (missed.empty()) return sentSummaryText(reached, total) + ".";
  std::string text = "Sent to " + std::to_string(reached) + " of " + parents(total) + ".";
  // A copy is sorted, because the caller's list stays in the order the answers came.
  std::vector<long long> ids = missed;
  std::sort(ids.begin(), ids.end());
  text += "\nNot reached, by parent ID: ";
  for (std::size_t i = 0; i < ids.size() && i < kNamedAtMost; ++i) {
    text += (i > 0 ? ", " : "") + std::to_string(ids[i]);
  }
  // With 43 missed parents, 40 are named and the text goes on " and 3 more".
  if (ids.size() > kNamedAtMost)
    text += " and " + std::to_string(ids.size() - kNamedAtMost) + " more";
  return text + ".";
}

}  // namespace qmv::scenes
