/*
 * Checks how a profile record of loose JSON becomes a typed ProfileView, along with the flag and
 * language rules. Each test walks a table of inputs and expected results and names the failing row
 * in its message. Whole views are compared as text through describe(), against expectations built
 * by viewWith(). The common thread is tolerance: a missing field, a wrong type or a record that is
 * no object gives a fallback value instead of an error.
 */
#include "core/profile_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "core/language.h"
#include "core/record_fields.h"

namespace qmv::core {
namespace {

using nlohmann::json;

// Comparing text makes a failure print both views whole. A field left out here is not compared, so
// a new ProfileView field has to be added to this list.
std::string describe(const ProfileView& v) {
  std::ostringstream out;
  out << "visitor=" << v.visitor << " parentID=" << v.parentID << " therapistID=" << v.therapistID
      << " pids=[";
  for (const long long pid : v.pids) out << pid << ",";
  out << "] username=" << v.username << " name=" << v.name << " lang=" << v.langPreference << "/"
      << static_cast<int>(v.language) << " textSize=" << v.textSize;
  return out.str();
}

// A view with the defaults but for what `set` changes.
ProfileView viewWith(const std::function<void(ProfileView&)>& set) {
  ProfileView view;
  set(view);
  return view;
}

TEST(ProfileView, ReadsEveryFieldTolerantly) {
  const struct {
    const char* what;
    json record;
    ProfileView expected;
  } cases[] = {
      {"a parent's profile as the app writes it",
       {{"visitor", false},
        {"parentID", 501},
        {"therapistID", 0},
        {"pids", {1002, 1003}},
        {"username", "ana.pena"},
        {"name", ""},
        {"langPreference", "spanish"}},
       viewWith([](ProfileView& v) {
         v.parentID = 501;
         v.pids = {1002, 1003};
         v.username = "ana.pena";
         v.langPreference = "spanish";
         // Set by hand beside langPreference, since assigning the text does not derive the
         // language.
         v.language = Language::Spanish;
       })},
      {"ids as numeric text and as decimals",
       {{"parentID", "502"}, {"therapistID", 12.0}, {"pids", {"1002", 1003.0, "10x", nullptr}}},
       viewWith([](ProfileView& v) {
         v.parentID = 502;
         v.therapistID = 12;
         // Bad entries become 0 and keep their place instead of being dropped: "10x" is not read
         // as 10, and four entries stay four.
         v.pids = {1002, 1003, 0, 0};
       })},
      {"every field of another type",
       {{"visitor", "yes"},
        {"parentID", true},
        {"therapistID", json::array({12})},
        {"pids", "1002"},
        {"username", 7},
        {"name", nullptr},
        {"langPreference", json::object()}},
       ProfileView()},
      {"a visitor whose flag came as text",
       {{"visitor", "true"}, {"parentID", 501}},
       viewWith([](ProfileView& v) {
         v.visitor = true;
         v.parentID = 501;
       })},
      {"a therapist",
       {{"therapistID", 12}, {"name", "Lucía"}, {"langPreference", "english"}},
       viewWith([](ProfileView& v) {
         v.therapistID = 12;
         v.name = "Lucía";
         v.langPreference = "english";
         v.language = Language::English;
       })},
      {"no fields", json::object(), ProfileView()},
      {"no record", json::array({1, 2}), ProfileView()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(profileView(c.record)), describe(c.expected)) << c.what;
  }
  // Signed in is a positive id of either role; a parent, a positive parentID.
  EXPECT_TRUE(profileView({{"parentID", "501"}}).isParent());
  EXPECT_TRUE(profileView({{"therapistID", 12}}).isSignedIn());
  EXPECT_FALSE(profileView({{"therapistID", 12}}).isParent());
  EXPECT_FALSE(profileView({{"parentID", -3}, {"therapistID", 0}}).isSignedIn());
}

TEST(ProfileView, TextSizeIsAStepOrThePlainSize) {
  // Only the numbers 100, 125, 150, 175 and 200 count. 150.0 equals a step, but 150.5 is not cut
  // to 150, 120 is not rounded to 125, and the text "150" is refused although ids accept text.
  // 1e12, too large for a 32-bit int, must also end at 100.
  const struct {
    json value;
    int expected;
  } cases[] = {
      {100, 100},   {125, 125},   {150, 150},  {175, 175},     {200, 200},
      {150.0, 150}, {150.5, 100}, {120, 100},  {0, 100},       {-150, 100},
      {250, 100},   {"150", 100}, {true, 100}, {nullptr, 100}, {json::array({150}), 100},
      {1e12, 100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(profileView({{"textSize", c.value}}).textSize, c.expected) << c.value.dump();
  }
  EXPECT_EQ(profileView(json::object()).textSize, 100);
}

TEST(RecordFields, FlagIsTrueOnlyInTheFormsThatSayYes) {
  // Yes is true, a number equal to 1, or exactly "true" in lower case; 2 does not count just for
  // being nonzero.
  const struct {
    json value;
    bool expected;
  } cases[] = {
      {true, true},     {false, false},
      {1, true},        {0, false},
      {1.0, true},      {2, false},
      {-1, false},      {"true", true},
      {"false", false}, {"TRUE", false},
      {"1", false},     {"yes", false},
      {nullptr, false}, {json::object(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readFlag({{"flag", c.value}}, "flag"), c.expected) << c.value.dump();
  }
  EXPECT_FALSE(readFlag(json::object(), "flag"));
  // A record that is no object reads as no, even when it holds a true.
  EXPECT_FALSE(readFlag(json::array({true}), "flag"));
}

TEST(Language, OnePreferenceRuleAndThreeForms) {
  // Only the exact lower-case words pick one language; "Spanish" falls to Both like unknown text.
  // Both puts English first, joined by a line break in a message and a slash in a label; with one
  // language the joiner makes no difference.
  const struct {
    const char* preference;
    Language language;
    const char* message;
    const char* label;
  } cases[] = {
      {"spanish", Language::Spanish, "Sí", "Sí"},
      {"english", Language::English, "Yes", "Yes"},
      {"", Language::Both, "Yes\nSí", "Yes/Sí"},
      {"Spanish", Language::Both, "Yes\nSí", "Yes/Sí"},
      {"french", Language::Both, "Yes\nSí", "Yes/Sí"},
  };
  for (const auto& c : cases) {
    const Language language = languageOf(c.preference);
    EXPECT_EQ(language, c.language) << c.preference;
    EXPECT_EQ(localized(language, "Yes", "Sí", Joiner::Message), c.message) << c.preference;
    EXPECT_EQ(localized(language, "Yes", "Sí", Joiner::Label), c.label) << c.preference;
  }
}

}  // namespace
}  // namespace qmv::core
