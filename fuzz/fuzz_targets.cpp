/*
 * Holds the table that pairs each target's name with its function; the fuzzer's entry finds its
 * target here by exact name.
 */
#include "fuzz_targets.h"

namespace qmv::fuzz {

const std::vector<NamedTarget>& targets() {
  static const std::vector<NamedTarget> all = {
      {"directory_text", directoryText}, {"sign_in_answers", signInAnswers},
      {"therapist_list", therapistList}, {"message_record", messageRecord},
      {"parse_response", parseResponse}, {"push_payload", pushPayload},
      {"time_stamps", timeStamps},       {"settings", settings},
  };
  return all;
}

}  // namespace qmv::fuzz
