#include "scenes/conversation_view/spoken_names.h"

#include "backend/directory_text.h"

namespace qmv::scenes {

namespace {

// The line breaks and blanks that lay a text out are read as `gap` (a line break) or one blank;
// a line that ends in "/" (one language's half of a label) runs on into the other half.
std::string oneLine(const std::string& text, const std::string& gap = " ") {
  std::string out;
  bool pendingBlank = false;
  bool pendingBreak = false;
  for (const char c : text) {
    const bool lineBreak = c == '\n' || c == '\r';
    if (lineBreak || c == ' ' || c == '\t') {
      pendingBreak = pendingBreak || (lineBreak && !out.empty());
      pendingBlank = !out.empty();
      continue;
    }
    if (pendingBlank && out.back() != '/') out += pendingBreak ? gap : " ";
    pendingBlank = pendingBreak = false;
    out += c;
  }
  return out;
}

}  // namespace

std::string spokenMessage(const std::string& sender, const std::string& header,
                          const std::string& body) {
  std::string spoken = sender;
  // The time and the kind label stand on lines of their own.
  const std::string when = oneLine(header, ", ");
  if (!when.empty()) spoken += (spoken.empty() ? "" : ", ") + when;
  const std::string what = oneLine(body);
  if (!what.empty()) spoken += (spoken.empty() ? "" : spoken.back() == ':' ? " " : ": ") + what;
  return spoken;
}

std::string spokenSender(bool own, const std::string& partnerName, core::Language language) {
  if (own) return core::localized(language, "You", "Usted", core::Joiner::Label);
  return partnerName;
}

std::string answeredAppointment(const std::string& apptTime, std::size_t index, bool several,
                                const std::string& rowTime) {
  if (apptTime.empty()) return oneLine(rowTime);
  if (!several) return oneLine(apptTime);
  const auto times = backend::split(apptTime, " and ");
  return index < times.size() ? oneLine(times[index]) : oneLine(apptTime);
}

std::string spokenAnswer(const std::string& label, const std::string& answers) {
  const std::string what = oneLine(label);
  return answers.empty() ? what : what + ", " + answers;
}

}  // namespace qmv::scenes
