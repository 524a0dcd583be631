#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "backend/records/survey_answer.h"
#include "scenes/conversation_view/answer_texts.h"

namespace qmv::scenes {

// The question group: 0 for questions 1 to 29, 1 from question 30 on.
int questionGroup(long long question);

// The patients a survey text names after "PID:", following the survey marker, separated by
// commas (blanks around an id allowed). A text without them names nobody; an entry that is no
// number is left out rather than written as patient 0.
std::vector<long long> surveyPatientIds(const std::string& text);

// One patient's record: the answer record's fields, one `box`k per question of the survey (6 for
// every question but the one asked; there 0 for YES, 1 for NO, 2 for N/A), `qvType` and `aid` 9.
backend::survey_answer::Client2022Survey surveyRecord(
    const backend::visit_answer::Covid19SigConfirmation& answerRecord, long long pid,
    long long question, SurveyAnswer answer, std::size_t questionCount);

}  // namespace qmv::scenes
