/*
 * Checks how readAccountAnswer sorts a backend reply: a JSON object with account fields gives a
 * record with numeric ids, while the other texts tried here give none, though a password may still
 * be read from them.
 */
#include "backend/account_answer.h"

#include <gtest/gtest.h>

namespace qmv::backend {
namespace {

TEST(AccountAnswer, AnAccountRecordIsReadWithItsIdsAsNumbers) {
  const AccountAnswer answer =
      readAccountAnswer(R"({"password":"pw","pids":[1001,"1002",{"x":1}],"parentid":"501"})");
  ASSERT_TRUE(answer.isAccountRecord());
  // The object {"x":1} is no id and becomes 0, yet keeps its place, so the list still has three
  // entries.
  EXPECT_EQ(answer.record->pids, (std::vector<long long>{1001, 1002, 0}));
  EXPECT_EQ(answer.record->parentid, 501);
  EXPECT_EQ(answer.record->password, "pw");
  EXPECT_EQ(answer.password, "pw");

  const AccountAnswer visitor = readAccountAnswer(R"({"pids":"1001","parentid":501})");
  ASSERT_TRUE(visitor.isAccountRecord());
  EXPECT_TRUE(visitor.record->pids.empty()) << "pids that are no list name no child";
  EXPECT_TRUE(visitor.password.empty());
}

TEST(AccountAnswer, AnythingElseIsNoAccountAndMayCarryATherapistsPassword) {
  const struct {
    const char* text;
    const char* password;
  } cases[] = {
      {"{}", ""},  // the backend's answer to a wrong password
      {"<therapist><tid>12</tid><passwd>secret</passwd></therapist>", "secret"},
      {"[1,2]", ""},
      {"{\"pids\":", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    // Empty text and JSON cut short must give an answer too; an exception would fail the test.
    const AccountAnswer answer = readAccountAnswer(c.text);
    EXPECT_FALSE(answer.isAccountRecord()) << c.text;
    EXPECT_EQ(answer.password, c.password) << c.text;
  }
}

}  // namespace
}  // namespace qmv::backend
