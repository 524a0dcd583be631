/*
 * Compares the English and the Spanish survey questions entry by entry, so that an index or a
 * question number means the same in both lists.
 */
#include "calendar/survey_questions.h"

#include <gtest/gtest.h>

#include <string>

namespace qmv::calendar {
namespace {

TEST(SurveyQuestions, BothListsHoldTheSameQuestionsInTheEntryForm) {
  const auto& english = surveyQuestionsEnglish();
  const auto& spanish = surveyQuestionsSpanish();
  ASSERT_EQ(english.size(), spanish.size());
  EXPECT_EQ(surveyQuestionCount(), english.size());
  EXPECT_GE(english.size(), 32u) << "both question groups occur";
  const std::string marker = kTextQuestionMarker;
  // Returns the number after the marker, or 0 for an entry without one. Only digits may follow up
  // to the end of the entry, since stoi would silently ignore other text behind them.
  const auto numberOf = [&](const std::string& entry) -> int {
    const auto at = entry.find(marker);
    if (at == std::string::npos) return 0;
    const std::string number = entry.substr(at + marker.size());
    EXPECT_FALSE(number.empty()) << entry;
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << entry;
    return std::stoi(number);
  };
  int marked = 0;
  for (std::size_t i = 0; i < english.size(); ++i) {
    SCOPED_TRACE(english[i]);
    const int number = numberOf(english[i]);
    EXPECT_EQ(numberOf(spanish[i]), number) << "the same marker at the same position";
    if (number > 0) {
      EXPECT_EQ(number, ++marked) << "numbered in list order from 1";
    }
    const bool unmarkedHere = i < 3 || i + 1 == english.size();
    if (unmarkedHere) {
      EXPECT_EQ(number, 0);
    }
    EXPECT_NE(spanish[i], english[i]);
  }
  EXPECT_GT(marked, 0);
  // The 4 are the first three entries and the last. The strict comparison requires one more
  // unmarked entry between them: with 32 entries, at most 27 may be marked.
  EXPECT_LT(marked + 4, static_cast<int>(english.size())) << "unmarked entries stand among them";
}

}  // namespace
}  // namespace qmv::calendar
