#pragma once

#include <string_view>
#include <vector>

namespace qmv::fuzz {

// One reader of outside data, fed whatever bytes the fuzzer makes up. A target returns normally
// for every input; anything else (a crash, an escaping exception, a sanitizer report) is a finding.
using Target = void (*)(std::string_view input);

struct NamedTarget {
  const char* name;  // also the folder of its corpus and its regression inputs
  Target run;
};

const std::vector<NamedTarget>& targets();

void directoryText(std::string_view input);
void signInAnswers(std::string_view input);
void therapistList(std::string_view input);
void messageRecord(std::string_view input);
void parseResponse(std::string_view input);
void pushPayload(std::string_view input);
void timeStamps(std::string_view input);
void settings(std::string_view input);

}  // namespace qmv::fuzz
