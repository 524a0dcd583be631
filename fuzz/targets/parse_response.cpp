// Every backend answer becomes one response record; the first line of the input is the status.
// The decoder of answers reads every body as nlohmann's parser reads it, or the target aborts.
#include "backend/parse_response.h"

#include <charconv>
#include <cstdlib>

#include "backend/json_decode.h"
#include "fuzz_input.h"
#include "fuzz_targets.h"

namespace qmv::fuzz {

void parseResponse(std::string_view input) {
  const auto [statusText, body] = splitAtLine(input);
  engine::HttpEvent event;
  event.status = 200;
  std::from_chars(statusText.data(), statusText.data() + statusText.size(), event.status);
  event.body = std::string(body);
  if (!identicalJson(backend::decodeJson(event.body), asJson(event.body))) std::abort();
  const backend::ParseResponse record = backend::readJsonAnswer(event);
  record.resultList();
}

}  // namespace qmv::fuzz
