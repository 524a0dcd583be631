// A settings file chosen at build time may hold anything; a wrong one is refused by name.
#include "core/settings.h"

#include <stdexcept>

#include "fuzz_input.h"
#include "fuzz_targets.h"

namespace qmv::fuzz {

void settings(std::string_view input) {
  const nlohmann::json file = asJson(input);
  if (file.is_discarded()) return;
  try {
    core::Settings::fromJson(file);
  } catch (const std::invalid_argument&) {
    // the refusal a wrong file gets
  }
}

}  // namespace qmv::fuzz
