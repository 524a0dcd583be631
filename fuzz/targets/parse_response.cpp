// Every backend answer becomes one response record; the first line of the input is the status.
#include "backend/parse_response.h"

#include <charconv>

#include "fuzz_input.h"
#include "fuzz_targets.h"

namespace qmv::fuzz {

void parseResponse(std::string_view input) {
  const auto [statusText, body] = splitAtLine(input);
  engine::HttpEvent event;
  event.status = 200;
  std::from_chars(statusText.data(), statusText.data() + statusText.size(), event.status);
  event.body = std::string(body);
  const backend::ParseResponse record = backend::readJsonAnswer(event);
  record.resultList();
}

}  // namespace qmv::fuzz
