#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scenes/bubble_messages/answer_texts.h"

namespace qmv::scenes {

// Each survey answer is written once per patient to the record class and once to its copy.
inline constexpr const char* kSurveyClass = "Client2022Survey";
inline constexpr const char* kSurveyCopyClass = "Client2022Survey1";

// The question group: 0 for questions 1 to 29, 1 from question 30 on.
int questionGroup(long long question);

// The patients a survey text names after "PID:", following the survey marker, separated by
// commas (blanks around an id allowed). A text without them names nobody; an entry that is no
// number is left out rather than written as patient 0.
std::vector<long long> surveyPatientIds(const std::string& text);

// One patient's record: the answer record's fields, one `box`k per question of the survey (6 for
// every question but the one asked; there 0 for YES, 1 for NO, 2 for N/A), `qvType` and `aid` 9.
nlohmann::json surveyRecord(const nlohmann::json& answerRecord, long long pid, long long question,
                            SurveyAnswer answer, std::size_t questionCount);

}  // namespace qmv::scenes
