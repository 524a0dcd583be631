// The conversation list's readers of outside data: the directory's therapist list against an
// allow-list, and the `parentIDs` of a therapist's own backend record.
#include "backend/records/therapist_file.h"
#include "fuzz_input.h"
#include "fuzz_targets.h"
#include "scenes/messages/list_builder.h"

namespace qmv::fuzz {

void therapistList(std::string_view input) {
  std::vector<long long> tids = {5, 9, 12, 14, 16, 18, 20, 21, 106, 107, 156, 157, 0, -1};
  scenes::directoryTherapists(std::string(input), tids);
  const nlohmann::json record = asJson(input);
  scenes::parentEntries(backend::therapist_file::read({{"parentIDs", record}}).parentIDs);
  scenes::parentEntries(backend::therapist_file::read(record).parentIDs);
}

}  // namespace qmv::fuzz
