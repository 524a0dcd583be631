#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qmv::calendar {

// The practice's satisfaction survey, as the app carries it: the same questions in English and in
// Spanish, at the same positions. A survey message asks one of them by its position (1-based),
// and an answer record holds one box per question, so only the number of questions matters to the
// rows; the texts a parent reads come with the message.
//
// An entry the practice also asks by text message ends in the marker directly followed by its
// number among those entries, counted from 1 in list order.
inline constexpr const char* kTextQuestionMarker = "-TamsornTextQuestion";

const std::vector<std::string>& surveyQuestionsEnglish();
const std::vector<std::string>& surveyQuestionsSpanish();

// N: the number of questions, and so of answer boxes in a survey record.
std::size_t surveyQuestionCount();

}  // namespace qmv::calendar
