/*
 * Checks which rows the Messages list gets for a parent, a therapist and a visitor, and what is
 * written back to the profile on the way. The tests set a profile on a simulated phone, call
 * configureView, then answer or fail the pending requests by hand, and the finished list arrives
 * through a callback. For a parent, therapist ids are gathered from the office query and the
 * patient files, and the directory's XML then decides which of them become rows. The profile must
 * be set before configureView, since it decides who the viewer is.
 */
#include "scenes/messages/list_builder.h"

#include <gtest/gtest.h>

#include "messages_test_phone.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using qmv::testing::Match;
using Type = ListEntry::Type;

struct DirectoryTherapist {
  std::string tid, firstName, lastName, active;
};

// Values go into the XML unescaped, so test names must not contain & or <.
std::string therapistList(const std::vector<DirectoryTherapist>& therapists) {
  std::string xml = "<therapists>";
  for (const auto& t : therapists) {
    xml += "<therapist><tid>" + t.tid + "</tid><firstName>" + t.firstName +
           "</firstName><lastName>" + t.lastName + "</lastName><active>" + t.active +
           "</active></therapist>";
  }
  return xml + "</therapists>";
}

// The demo practice as the directory lists it: the office entries under names that sort
// differently from their ids, an inactive therapist, a four-byte name and the accounts that are
// never listed.
const std::vector<DirectoryTherapist> kPractice = {
    {"5", "QMV", "Developer", "1"},
    {"9", "Test", "Account", "1"},
    {"12", "Lucía", "Ramírez", "1"},
    {"14", "Begoña", "Sánchez", "2"},
    {"16", "Tomás", "Herrera", "1"},
    {"18", "Carmen", "Ortiz", "0"},
    {"20", "A", "Li", "1"},
    {"21", "Amy", "Lee", "1"},
    {"107", "System", "Account", "1"},
    {"156", "Zed", "Office", "1"},
    {"157", "Main", "Office", "1"},
};

// Pairs that start with a string make nlohmann build an object here. The update then adds
// therapistFields and replaces a key that is already present, so a caller could override even ID.
json patientFile(long long id, const json& therapistFields) {
  json record = {{"objectId", "p" + std::to_string(id)}, {"ID", id}};
  record.update(therapistFields);
  return record;
}

// Reduces a list to ids and names so that its content and order can be compared in one
// expectation. The header and the signature row belong to nobody and show up with id -1.
std::vector<std::pair<long long, std::string>> rows(const ListEntries& entries) {
  std::vector<std::pair<long long, std::string>> out;
  for (const auto& e : entries) out.emplace_back(e.id, e.name);
  return out;
}

class ListBuilderTest : public ::testing::Test {
 protected:
  // patientFilesSeen is declared after builder and does not exist yet at this point, so the lambda
  // may be stored by the builder's constructor but must not be called from it.
  ListBuilderTest()
      : builder(phone.app->rest(), phone.app->directory(), phone.app->profiles(),
                [this](const backend::patient_file::PatientFile& ptFile) {
                  patientFilesSeen.push_back(ptFile.ID);
                }) {}

  void build() {
    builder.configureView([this](Viewer v, ListEntries e) {
      viewer = v;
      entries = std::move(e);
      // Counting the calls lets a test tell a list that is not built yet (0) from one that was
      // built without rows (1, entries empty).
      ++builtCount;
    });
    // Runs the queued work, so that a test can answer the first requests as soon as build returns.
    phone.run();
  }
  void answerOffices(const json& results) {
    phone.answerResults(Match::query("TherapistFile", {{"office", 1}, {"officeShow", 1}}), results);
  }
  void answerDirectory(const std::string& text) { phone.answerTherapistList(text); }

  // Must stay above builder: members are initialised in declaration order, and the builder's
  // constructor arguments come from phone.app.
  qmv::testing::MessagesTestPhone phone;
  ListBuilder builder;
  std::vector<long long> patientFilesSeen;
  Viewer viewer = Viewer::Visitor;
  ListEntries entries;
  int builtCount = 0;
};

TEST_F(ListBuilderTest, ParentSeesBackendTherapistsThatTheDirectoryListsAsActive) {
  // 77 and "x" stand for what an earlier list left in the profile; neither may survive into the
  // new one.
  phone.setProfile({{"parentID", 502}, {"pids", {1002, 1003}}, {"tids", {77}}, {"tNames", {"x"}}});
  build();
  // The old allow-list is emptied when the build starts, before an answer has come in.
  EXPECT_EQ(phone.profile()["tids"], json::array());
  answerOffices(json::array({{{"ID", 156}},
                             {{"ID", 157}, {"notActive", false}},
                             {{"ID", 159}, {"notActive", true}},
                             {{"name", "no id"}}}));
  // One patient at a time: the second is asked for only when the first has answered.
  EXPECT_EQ(phone.pendingWith(Match::query("PatientFile")).size(), 1u);
  // Ids are read from the ptTID and the sid fields, with or without a suffix. Of the five here, 12
  // and 16 end as rows. 9 is active but one of the accounts that are never listed, 106 is not in
  // the directory, and 20 falls to the name rule.
  phone.answerResults(Match::query("PatientFile", {{"ID", 1002}}),
                      json::array({patientFile(1002, {{"name", "Mateo Ramírez"},
                                                      {"ptTID1", 12},
                                                      {"ptTID1_1", 9},
                                                      {"ptTID2", 16},
                                                      {"sid1", 106},
                                                      {"sid2_3", 20}})}));
  // 12 comes up again, which must give one row with two children rather than two rows. The 0 in
  // sid1 adds no row.
  phone.answerResults(Match::query("PatientFile", {{"ID", 1003}}),
                      json::array({patientFile(1003, {{"name", "Inés Ramírez"},
                                                      {"ptTID1", 12},
                                                      {"ptTID1_1", "18"},
                                                      {"ptTID2", 21},
                                                      {"sid1", 0}})}));
  EXPECT_EQ(patientFilesSeen, (std::vector<long long>{1002, 1003}));
  // All backend queries are answered by now, yet the list has to wait for the directory.
  ASSERT_EQ(builtCount, 0);
  answerDirectory(therapistList(kPractice));

  ASSERT_EQ(builtCount, 1);
  EXPECT_EQ(viewer, Viewer::Parent);
  // Eight is the header, six therapists and the signature row.
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries.front().type, Type::Divider);
  EXPECT_EQ(entries.front().name, "Therapists");
  EXPECT_EQ(entries.back().type, Type::Button);
  const ListEntries therapists(entries.begin() + 1, entries.end() - 1);
  // The two offices lead, sorted by name, so 157 stands before 156; the others follow by name. 5
  // is in no office answer and no patient file, and is listed all the same.
  EXPECT_EQ(rows(therapists),
            (std::vector<std::pair<long long, std::string>>{{157, "Main Office"},
                                                            {156, "Zed Office"},
                                                            {21, "Amy Lee"},
                                                            {12, "Lucía Ramírez"},
                                                            {5, "QMV Developer"},
                                                            {16, "Tomás Herrera"}}));
  for (const auto& t : therapists) EXPECT_EQ(t.type, Type::Therapist);
  // Each therapist row knows the children whose file names it; the office knows none.
  EXPECT_EQ(therapists[3].children, (std::vector<std::string>{"Mateo Ramírez", "Inés Ramírez"}));
  EXPECT_EQ(therapists[2].children, std::vector<std::string>{"Inés Ramírez"});
  EXPECT_TRUE(therapists[0].children.empty());
  // The inactive therapist 18 (named as text) and the four-byte name of 20 left the allow-list;
  // each id that stays is kept once, as a number, and the names follow the rows.
  EXPECT_EQ(phone.profile()["tids"], json({156, 157, 5, 12, 16, 21}));
  // The ids above keep the order in which they were gathered, while the names follow the sorted
  // rows. The two arrays therefore do not match by index: tids starts with 156, tNames with the
  // name of 157.
  EXPECT_EQ(phone.profile()["tNames"], json({"Main Office", "Zed Office", "Amy Lee",
                                             "Lucía Ramírez", "QMV Developer", "Tomás Herrera"}));
}

// "A Li" is four bytes and is dropped, "A Lia" is five and stays. "É Li" has four characters but
// five bytes, so it stays too. An active value of "2" is listed like "1", while "0" is not.
TEST_F(ListBuilderTest, NameRuleCountsBytesAndLeavesTheAllowList) {
  std::vector<long long> tids = {30, 31, 32, 33};
  const auto entries = directoryTherapists(therapistList({{"30", "A", "Li", "1"},
                                                          {"31", "A", "Lia", "1"},
                                                          {"32", "É", "Li", "2"},
                                                          {"33", "Ann", "Gone", "0"},
                                                          {"34", "Not", "Allowed", "1"}}),
                                           tids);
  // Bytes decide the order: "É" is written 0xC3 0x89, after every ASCII letter.
  EXPECT_EQ(rows(entries),
            (std::vector<std::pair<long long, std::string>>{{31, "A Lia"}, {32, "É Li"}}));
  // tids is both input and output: 34 gets no row because it was not in it, and 30 and 33 are
  // removed from it along with their rows.
  EXPECT_EQ(tids, (std::vector<long long>{31, 32}));
}

TEST_F(ListBuilderTest, FailedDirectoryAnswerLeavesHeaderAndSignatureRow) {
  // The last answer is well-formed and contains 5, who is otherwise listed even for a parent
  // without patients. With "Failed" as a first name in it, the whole answer counts as a failure
  // and that row is missing too.
  const std::vector<std::string> failures = {
      "404 Not Found", "<therapists></therapists>", "Access denied: missing or wrong apiKey",
      therapistList({{"5", "QMV", "Developer", "1"}, {"12", "Failed", "Smith", "1"}})};
  for (const auto& failure : failures) {
    qmv::testing::MessagesTestPhone fresh;
    fresh.setProfile({{"parentID", 501}});
    // The profile names no patients, so the empty patient callback has nothing to receive.
    ListBuilder parentList(fresh.app->rest(), fresh.app->directory(), fresh.app->profiles(), {});
    ListEntries built;
    parentList.configureView([&](Viewer, ListEntries e) { built = std::move(e); });
    fresh.answerResults(Match::query("TherapistFile", {{"office", 1}}), json::array());
    fresh.answerTherapistList(failure);
    ASSERT_EQ(built.size(), 2u) << failure;
    EXPECT_EQ(built[0].type, Type::Divider);
    EXPECT_EQ(built[1].type, Type::Button);
  }
}

TEST_F(ListBuilderTest, ParentWithoutPatientsAndFailedQueriesStillGetsTheDeveloper) {
  phone.setProfile({{"parentID", 501}, {"pids", json::array()}});
  build();
  // A failed office query must not stop the build; the directory's answer still completes it.
  phone.fail(Match::query("TherapistFile", {{"office", 1}}));
  EXPECT_FALSE(phone.hasPending(Match::on("PatientFile")));
  answerDirectory(therapistList(kPractice));
  EXPECT_EQ(rows(entries), (std::vector<std::pair<long long, std::string>>{
                               {-1, "Therapists"}, {5, "QMV Developer"}, {-1, ""}}));
}

TEST_F(ListBuilderTest, TherapistSeesTheParentsOfTheOwnRecordInTheirOrder) {
  phone.setProfile({{"therapistID", 12}});
  build();
  // A flat list of name and id in turn. 0 is kept as an id, and "503" as text has to come out as a
  // number.
  const json parentIDs = {"Ana Peña", 501, "Maria Quintero", 0, "Zoe Alba", "503"};
  phone.answerResults(Match::query("TherapistFile", {{"ID", 12}}),
                      json::array({{{"ID", 12}, {"parentIDs", parentIDs}}}));
  EXPECT_EQ(viewer, Viewer::Therapist);
  // The rows keep the record's order instead of being sorted, and no signature row follows them.
  EXPECT_EQ(rows(entries),
            (std::vector<std::pair<long long, std::string>>{
                {-1, "Patients"}, {501, "Ana Peña"}, {0, "Maria Quintero"}, {503, "Zoe Alba"}}));
  EXPECT_EQ(entries[1].type, Type::Parent);
  // The profile keeps the list as it was read: every id a number.
  EXPECT_EQ(phone.profile()["parentIDs"],
            json({"Ana Peña", 501, "Maria Quintero", 0, "Zoe Alba", 503}));
  EXPECT_FALSE(phone.hasPending(qmv::testing::MessagesTestPhone::therapistList()));
}

TEST_F(ListBuilderTest, TherapistWithoutARecordGetsNoRows) {
  phone.setProfile({{"therapistID", 12}});
  build();
  phone.fail(Match::query("TherapistFile", {{"ID", 12}}));
  // The callback still comes after a failure, so whoever waits for the list is not left hanging;
  // it carries no header either.
  EXPECT_EQ(builtCount, 1);
  EXPECT_TRUE(entries.empty());
}

TEST_F(ListBuilderTest, VisitorGetsTheSignatureRowWithoutAnyQuery) {
  // The visitor flag wins over the parentID that is also set.
  phone.setProfile({{"visitor", true}, {"parentID", 501}});
  build();
  EXPECT_EQ(viewer, Viewer::Visitor);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].type, Type::Button);
  EXPECT_TRUE(phone.http.requests().empty());
}

TEST_F(ListBuilderTest, VisitorFlagOfAnotherTypeIsReadNotThrownOver) {
  const struct {
    json visitor;
    Viewer viewer;
  } cases[] = {{"true", Viewer::Visitor}, {1, Viewer::Visitor}, {"no", Viewer::Parent}};
  for (const auto& c : cases) {
    qmv::testing::MessagesTestPhone fresh;
    fresh.setProfile({{"visitor", c.visitor}, {"parentID", 501}});
    ListBuilder list(fresh.app->rest(), fresh.app->directory(), fresh.app->profiles(), {});
    // Starts empty, so a callback that never came fails the comparison below instead of passing as
    // some default viewer.
    std::optional<Viewer> built;
    ASSERT_NO_THROW(list.configureView([&](Viewer v, ListEntries) { built = v; }));
    // A visitor's list is delivered before configureView returns, with no request to answer. A
    // parent's needs the offices and the directory first.
    if (c.viewer == Viewer::Parent) {
      fresh.answerResults({"TherapistFile", "\"office\":1"}, json::array());
      fresh.answerTherapistList(therapistList(kPractice));
    }
    EXPECT_EQ(built, c.viewer) << c.visitor.dump();
  }
}

}  // namespace
}  // namespace qmv::scenes
