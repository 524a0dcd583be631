// The directory's answers are cut at markers, not parsed: the cutter and the element reader get
// any text, with the tags the app reads and with a tag of the input's own choosing.
#include "backend/directory_text.h"

#include "backend/directory_client.h"
#include "fuzz_input.h"
#include "fuzz_targets.h"

namespace qmv::fuzz {

void directoryText(std::string_view input) {
  const auto [tag, text] = splitAtLine(input);
  backend::split(text, tag);
  backend::tagValue(text, tag);
  backend::tagNumber(text, tag);
  for (const char* known : {"username", "pid", "parentid", "password", "passwd", "tid", "firstName",
                            "lastName", "active"}) {
    backend::tagValue(text, known);
    backend::tagNumber(text, known);
  }
  for (const auto& piece : backend::split(text, "<parent>")) backend::tagValue(piece, "pid");
  const backend::DirectoryAnswer answer{false, 200, std::string(text)};
  answer.failed({backend::kSignInFailureMarker, backend::kEmptyTherapistList});
}

}  // namespace qmv::fuzz
