#pragma once

#include <string_view>
#include <vector>

namespace qmv::backend::message {

enum class LabelKind { Appointment, Survey, Visit };

// A label that names a message's kind at the start of its text, and the header a row shows
// for it (a bilingual label on two lines).
struct KindLabel {
  std::string_view found;
  std::string_view header;
  LabelKind kind;
};

// In the order they are looked for: a bilingual label comes before its single-language parts,
// so that once removed it yields only its own header.
const std::vector<KindLabel>& kindLabels();

}  // namespace qmv::backend::message
