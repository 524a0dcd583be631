// Who may read, write and be pushed, asked of the local backend over real HTTP as the phones ask
// it: every practice class, operation and person of the demo practice in one table; the channels
// an installation may take and whom a push reaches; and a record far longer than any phone may
// write, opened on two whole phones.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/message_record.h"
#include "calendar/survey_questions.h"
#include "core/identity.h"
#include "core/local_date.h"
#include "core/record_fields.h"
#include "engine/table_view.h"
#include "engine/text.h"
#include "scenes/conversation_view/answer_records.h"
#include "scenes/conversation_view/survey_records.h"
#include "scenes/signature/signature_records.h"
#include "support/access_client.h"
#include "support/e2e_phone.h"
#include "support/live_backend.h"
#include "support/live_records.h"

namespace qmv::scenes {
namespace {

using nlohmann::json;
using testing::AccessClient;
using testing::E2EPhone;
using testing::LiveBackend;
using testing::liveRecords;

// The people of the demo practice, as bits so that a row of the table names a group of them.
enum Actor : unsigned {
  Anon = 1u << 0,  // no session: a phone before anybody signed in on it
  A = 1u << 1,     // ana.pena, parent 501: child 1001, whose file names therapists 12, 14 and 16
  B = 1u << 2,     // begona.ramirez, parent 502: children 1002 (12, 9, 18), 1003 (12, 14), 1004
  Lu = 1u << 3,    // lucia, therapist 12: of A's child and of B's
  Ca = 1u << 4,    // carmen, therapist 18: of B's child 1002, not of A's
  Of = 1u << 5,    // office, 157: an active office
  V = 1u << 6,     // A's visitor (access code and visitor code visit1): a session of A's user
};
// Anon is left out, so a row for SignedIn needs its counterpart for Anon. As bits the group is
// 2+4+8+16+32+64 = 126, and All adds Anon's 1 to make 127. A new person has to be added here as
// well as to the enum.
constexpr unsigned SignedIn = A | B | Lu | Ca | Of | V;
constexpr unsigned All = Anon | SignedIn;
// The table test walks this list and tests each person's bit against a row's mask. A person
// missing here would be skipped without a failure, even in rows that name the bit. SetUp signs
// people in from the same list.
constexpr Actor kActors[] = {Anon, A, B, Lu, Ca, Of, V};

// A signed-in person has one of the two ids above zero and the other at 0; the person without a
// session has both at 0. The ids fill the "$parentID" and "$therapistID" words of a request, so
// they have to match what the backend knows about the credential.
struct Person {
  const char* name;
  json credential;  // for the signIn function; null: no session
  long long parentId;
  long long therapistId;
  // The parent id decides: 501 gives "parent501", while 0 falls through to the therapist id, so
  // lucia gives "therapist12". Without a session the result would be "therapist0", which is why
  // the table's rows for Anon spell a channel out or send an empty list instead of using
  // "$channel".
  std::string channel() const {
    return parentId > 0 ? "parent" + std::to_string(parentId)
                        : "therapist" + std::to_string(therapistId);
  }
};

// The map is built on the first call and lives until the program ends, so callers may keep the
// reference. A and her visitor carry the same parent id and differ in name and credential; the "$"
// words therefore fill in alike for both, and a row naming A | V compares two sessions with the
// same body.
const Person& person(Actor actor) {
  static const std::map<Actor, Person> people = {
      {Anon, {"no session", nullptr, 0, 0}},
      {A, {"ana.pena", {{"username", "ana.pena"}, {"password", "demo1234"}}, 501, 0}},
      {B, {"begona.ramirez", {{"username", "begona.ramirez"}, {"password", "demo1234"}}, 502, 0}},
      {Lu, {"lucia", {{"username", "lucia"}, {"password", "demo1234"}}, 0, 12}},
      {Ca, {"carmen", {{"username", "carmen"}, {"password", "demo1234"}}, 0, 18}},
      {Of, {"office", {{"username", "office"}, {"password", "demo1234"}}, 0, 157}},
      {V, {"A's visitor", {{"visitorCode", "visit1"}}, 501, 0}},
  };
  // at() throws for an actor without an entry, so a person added to the enum but not to the map
  // stops the test instead of running with empty data.
  return people.at(actor);
}

// The order is part of the contract with opName, which uses the value as an index into its names.
enum class Op { Find, Get, Count, Create, Update, Delete, Upload, Call, Shows };

const char* opName(Op op) {
  // The position is the operation's number: Op::Create is the fourth enumerator, value 3, and
  // kNames[3] is "create". An operation added to the enum needs its name at the same place, since
  // the index is not checked against the array's end.
  static constexpr const char* kNames[] = {"find",   "get",    "count", "create", "update",
                                           "delete", "upload", "call",  "shows"};
  return kNames[static_cast<int>(op)];
}

// These two make the expectation column of the table readable; the test compares them directly
// with Outcome::allowed.
constexpr bool ALLOW = true;
constexpr bool REFUSE = false;

// Stand for each of the signature and answer record classes in a row of the table: all of them,
// or those that are never written again (all but the conversation transcript QVStatusUpdate).
constexpr const char* kEachAnswerRecord = "<each answer record>";
// The test compares a row's first column with both markers by content, so they must differ from
// each other and from every real class name. The angle brackets see to that, as no class in the
// table has them.
constexpr const char* kEachSignedRecord = "<each signed record>";
// One row marked kEachSignedRecord is run for these six classes. A class added here also needs a
// branch in familyRecord; without one its fixture would be written as an empty object and the rows
// would look for a record that belongs to no family.
const std::vector<std::string> kSignedRecordClasses = {
    "Covid19Sig",          "Covid19SigLog",    "Covid19SigConfirmation",
    "SatApptConfirmation", "Client2022Survey", "Client2022Survey1"};
// Built from the list above, which must stay defined before it: globals of one source file are
// initialised in the order of their definitions, and the other way round this would copy an empty
// vector. The result holds seven classes.
const std::vector<std::string> kAnswerRecordClasses = [] {
  std::vector<std::string> all = kSignedRecordClasses;
  all.push_back("QVStatusUpdate");
  return all;
}();

// One row: what `actors` may do. Allowed means: find and count see the row, get reads it, create
// stores, update and delete take effect, upload stores the file, a function answers and its text
// shows what `row` names, shows: the read record holds the field `body`. Refused means an error,
// or the row absent.
struct Cell {
  // A class, "files", a Cloud Code function, kEachAnswerRecord or kEachSignedRecord.
  const char* what;
  // It also decides how `row` and `body` are read: a find treats the body as further query
  // conditions, a create as fields laid over the family's record, a call as parameters, and Shows
  // as a plain field name instead of JSON.
  Op op;
  // A mask of Actor bits. People outside it are not tried at all for this row, so a rule for
  // everybody takes either All or an ALLOW row and a REFUSE row whose masks add up to All.
  unsigned actors;
  // What Outcome::allowed must equal. A refusal is thus a tested result of its own, not the
  // absence of a check.
  bool allowed;
  // The record acted on, by its name in AccessE2E::rows_ ("new ..." rows are written for the
  // test with the master key, the others are the demo seed's); for a function, what its text
  // must show.
  const char* row = "";
  // JSON: the fields to create (on top of the class's record for A's family) or to write, the
  // function's parameters; for `shows` the field. "$" words are filled in per person: $parentID,
  // $therapistID, $channel, $unique, $today, $file (a file uploaded with A's session), $text<N>
  // (N characters), $anaUser (the objectId of A's user).
  const char* body = "";
};

using enum Op;

// clang-format off
const Cell kAccessTable[] = {
  // what                     op      actors                   expect   row            body
  // ---- Message: read by its sender's and its receiver's people, written only by the receiver
  {"Message",                 Find,   A | V | Lu,              ALLOW,   "A>12"},
  {"Message",                 Find,   Anon | B | Ca | Of,      REFUSE,  "A>12"},
  {"Message",                 Get,    A | V | Lu,              ALLOW,   "A>12"},
  {"Message",                 Get,    Anon | B | Ca | Of,      REFUSE,  "A>12"},
  {"Message",                 Count,  A | V | Lu,              ALLOW,   "A>12"},
  {"Message",                 Count,  Anon | B | Ca | Of,      REFUSE,  "A>12"},
  {"Message",                 Find,   B | Lu,                  ALLOW,   "B>12"},
  {"Message",                 Find,   Anon | A | V | Ca | Of,  REFUSE,  "B>12"},
  {"Message",                 Find,   B | Ca,                  ALLOW,   "18>B"},
  {"Message",                 Find,   Anon | A | V | Lu | Of,  REFUSE,  "18>B"},
  {"Message",                 Find,   A | V | Of,              ALLOW,   "157>A"},
  {"Message",                 Find,   Anon | B | Lu | Ca,      REFUSE,  "157>A"},
  // creates under the sender's own id, to a partner its list shows
  {"Message",                 Create, A | V,                   ALLOW,   "", R"({"parentSenderID":501,"parentReceiverID":12})"},
  {"Message",                 Create, A | V,                   ALLOW,   "", R"({"parentSenderID":501,"parentReceiverID":157})"},
  {"Message",                 Create, A | V,                   ALLOW,   "", R"({"parentSenderID":501,"parentReceiverID":5})"},
  {"Message",                 Create, B,                       ALLOW,   "", R"({"parentSenderID":502,"parentReceiverID":18})"},
  {"Message",                 Create, Lu,                      ALLOW,   "", R"({"parentSenderID":12,"parentReceiverID":501})"},
  {"Message",                 Create, Lu,                      ALLOW,   "", R"({"parentSenderID":12,"parentReceiverID":502})"},
  {"Message",                 Create, Ca,                      ALLOW,   "", R"({"parentSenderID":18,"parentReceiverID":502})"},
  {"Message",                 Create, Of,                      ALLOW,   "", R"({"parentSenderID":157,"parentReceiverID":501})"},
  {"Message",                 Create, A | V,                   ALLOW,   "", R"({"parentSenderID":501,"parentReceiverID":12,"text":"$text10000"})"},
  {"Message",                 Create, Anon,                    REFUSE,  "", R"({"parentSenderID":501,"parentReceiverID":12})"},
  {"Message",                 Create, A | V,                   REFUSE,  "", R"({"parentSenderID":12,"parentReceiverID":501})"},   // another sender id
  {"Message",                 Create, B,                       REFUSE,  "", R"({"parentSenderID":501,"parentReceiverID":12})"},   // A's id
  {"Message",                 Create, A | V,                   REFUSE,  "", R"({"parentSenderID":501,"parentReceiverID":18})"},   // not a therapist of A's child
  {"Message",                 Create, A | V,                   REFUSE,  "", R"({"parentSenderID":501,"parentReceiverID":9})"},    // named on B's file only
  {"Message",                 Create, A | V,                   REFUSE,  "", R"({"parentSenderID":501,"parentReceiverID":159})"},  // an office not active
  {"Message",                 Create, A | V,                   REFUSE,  "", R"({"parentSenderID":501,"parentReceiverID":502})"},  // parent to parent
  {"Message",                 Create, A | V,                   REFUSE,  "", R"({"parentSenderID":501,"parentReceiverID":0})"},
  {"Message",                 Create, Lu,                      REFUSE,  "", R"({"parentSenderID":12,"parentReceiverID":0})"},
  {"Message",                 Create, Ca,                      REFUSE,  "", R"({"parentSenderID":18,"parentReceiverID":501})"},   // not A's child's therapist
  {"Message",                 Create, Of,                      REFUSE,  "", R"({"parentSenderID":157,"parentReceiverID":701})"},  // no current patient
  {"Message",                 Create, A | V,                   REFUSE,  "", R"({"parentSenderID":501,"parentReceiverID":12,"text":"$text10001"})"},
  {"Message",                 Create, A | V,                   REFUSE,  "", R"({"parentSenderID":501,"parentReceiverID":12,"accessProbe":1})"},  // a new field
  // the receiver marks read and answers; nobody else writes, nobody deletes
  {"Message",                 Update, Lu,                      ALLOW,   "new A>12",    R"({"read":true,"onUpdate":1.56})"},
  {"Message",                 Update, Anon | A | V | B | Ca | Of, REFUSE, "new A>12",  R"({"read":true})"},
  {"Message",                 Update, Lu,                      REFUSE,  "new A>12",    R"({"text":"changed"})"},
  {"Message",                 Update, A | V,                   ALLOW,   "new 12>A",    R"({"confirmed":true,"answered":true,"read":true,"onUpdate":1.56})"},
  {"Message",                 Update, Lu,                      REFUSE,  "new 12>A",    R"({"confirmed":true})"},
  {"Message",                 Delete, All,                     REFUSE,  "new A>12"},
  // ---- Message1, the copy: the same
  {"Message1",                Find,   A | V | Lu,              ALLOW,   "new A>12"},
  {"Message1",                Find,   Anon | B | Ca | Of,      REFUSE,  "new A>12"},
  {"Message1",                Get,    A | V | Lu,              ALLOW,   "new A>12"},
  {"Message1",                Get,    Anon | B | Ca | Of,      REFUSE,  "new A>12"},
  {"Message1",                Count,  A | V | Lu,              ALLOW,   "new A>12"},
  {"Message1",                Count,  Anon | B | Ca | Of,      REFUSE,  "new A>12"},
  {"Message1",                Create, A | V,                   ALLOW,   "", R"({"parentSenderID":501,"parentReceiverID":12})"},
  {"Message1",                Create, Anon,                    REFUSE,  "", R"({"parentSenderID":501,"parentReceiverID":12})"},
  {"Message1",                Create, A | V,                   REFUSE,  "", R"({"parentSenderID":12,"parentReceiverID":501})"},
  {"Message1",                Update, Lu,                      ALLOW,   "new A>12",    R"({"read":true})"},
  {"Message1",                Update, Anon | A | V | B | Ca | Of, REFUSE, "new A>12",  R"({"read":true})"},
  {"Message1",                Delete, All,                     REFUSE,  "new A>12"},
  // ---- VisitorCode: the master key's alone
  {"VisitorCode",             Find,   All,                     REFUSE,  "visit1"},
  {"VisitorCode",             Get,    All,                     REFUSE,  "visit1"},
  {"VisitorCode",             Count,  All,                     REFUSE,  "visit1"},
  {"VisitorCode",             Create, All,                     REFUSE,  "", R"({"visitorCode":"$unique","validDate":"$today","username":"ana.pena","parentID":501})"},
  {"VisitorCode",             Update, All,                     REFUSE,  "new",         R"({"validDate":"2099-01-01"})"},
  {"VisitorCode",             Delete, All,                     REFUSE,  "new"},
  // ---- PatientFile: read for the session's own patients; its parent writes the language only
  {"PatientFile",             Find,   A | V | Lu | Of,         ALLOW,   "1001"},
  {"PatientFile",             Find,   Anon | B | Ca,           REFUSE,  "1001"},
  {"PatientFile",             Get,    A | V | Lu | Of,         ALLOW,   "1001"},
  {"PatientFile",             Get,    Anon | B | Ca,           REFUSE,  "1001"},
  {"PatientFile",             Count,  A | V | Lu | Of,         ALLOW,   "1001"},
  {"PatientFile",             Count,  Anon | B | Ca,           REFUSE,  "1001"},
  {"PatientFile",             Find,   B | Lu | Ca | Of,        ALLOW,   "1002"},
  {"PatientFile",             Find,   Anon | A | V,            REFUSE,  "1002"},
  {"PatientFile",             Find,   All,                     REFUSE,  "1008"},  // discharged, of Tomás
  {"PatientFile",             Create, All,                     REFUSE,  "", R"({"ID":1902,"parentID":501,"name":"Access Probe","ptTID1":12})"},
  {"PatientFile",             Update, A | V,                   ALLOW,   "new",         R"({"langPreference":"english","onUpdate":1.56})"},
  {"PatientFile",             Update, A | V,                   REFUSE,  "new",         R"({"ptTID1":18})"},
  {"PatientFile",             Update, Anon | B | Lu | Ca | Of, REFUSE,  "new",         R"({"langPreference":"english"})"},
  {"PatientFile",             Delete, All,                     REFUSE,  "new"},
  // ---- TherapistFile: the version record for all; own, offices' and the children's therapists'
  {"TherapistFile",           Find,   All,                     ALLOW,   "0"},
  {"TherapistFile",           Get,    All,                     ALLOW,   "0"},
  {"TherapistFile",           Count,  All,                     ALLOW,   "0"},
  {"TherapistFile",           Find,   SignedIn,                ALLOW,   "157"},
  {"TherapistFile",           Find,   Anon,                    REFUSE,  "157"},
  {"TherapistFile",           Get,    SignedIn,                ALLOW,   "157"},
  {"TherapistFile",           Count,  Anon,                    REFUSE,  "157"},
  {"TherapistFile",           Find,   A | V | B | Lu | Of,     ALLOW,   "12"},
  {"TherapistFile",           Find,   Anon | Ca,               REFUSE,  "12"},
  {"TherapistFile",           Get,    A | V | B | Lu | Of,     ALLOW,   "12"},
  {"TherapistFile",           Get,    Anon | Ca,               REFUSE,  "12"},
  {"TherapistFile",           Find,   B | Ca | Of,             ALLOW,   "18"},
  {"TherapistFile",           Find,   Anon | A | V | Lu,       REFUSE,  "18"},
  {"TherapistFile",           Shows,  Lu | Of,                 ALLOW,   "12",          "parentIDs"},
  {"TherapistFile",           Shows,  A | V | B,               REFUSE,  "12",          "parentIDs"},
  {"TherapistFile",           Create, All,                     REFUSE,  "", R"({"ID":1998,"name":"Access Probe"})"},
  {"TherapistFile",           Update, All,                     REFUSE,  "new",         R"({"name":"changed"})"},
  {"TherapistFile",           Update, Lu,                      REFUSE,  "12",          R"({"office":1})"},
  {"TherapistFile",           Delete, All,                     REFUSE,  "new"},
  // ---- PatientCalDay, BackupVisit: read for the session's own patients, written by nobody
  {"PatientCalDay",           Find,   A | V | Lu | Of,         ALLOW,   "A"},
  {"PatientCalDay",           Find,   Anon | B | Ca,           REFUSE,  "A"},
  {"PatientCalDay",           Get,    A | V | Lu | Of,         ALLOW,   "A"},
  {"PatientCalDay",           Get,    Anon | B | Ca,           REFUSE,  "A"},
  {"PatientCalDay",           Count,  A | V | Lu | Of,         ALLOW,   "A"},
  {"PatientCalDay",           Count,  Anon | B | Ca,           REFUSE,  "A"},
  {"PatientCalDay",           Create, All,                     REFUSE,  "", R"({"parentID":501,"pid":1001,"VDate":"$today","makeupType":1})"},
  {"PatientCalDay",           Update, All,                     REFUSE,  "new",         R"({"makeupType":0})"},
  {"PatientCalDay",           Delete, All,                     REFUSE,  "new"},
  {"BackupVisit",             Find,   A | V | Lu | Of,         ALLOW,   "A"},
  {"BackupVisit",             Find,   Anon | B | Ca,           REFUSE,  "A"},
  {"BackupVisit",             Get,    A | V | Lu | Of,         ALLOW,   "A"},
  {"BackupVisit",             Get,    Anon | B | Ca,           REFUSE,  "A"},
  {"BackupVisit",             Count,  A | V | Lu | Of,         ALLOW,   "A"},
  {"BackupVisit",             Count,  Anon | B | Ca,           REFUSE,  "A"},
  {"BackupVisit",             Create, All,                     REFUSE,  "", R"({"parentID":501,"pid":1001,"tid":12,"type":1,"VDate":"$today"})"},
  {"BackupVisit",             Update, All,                     REFUSE,  "new",         R"({"tid":18})"},
  {"BackupVisit",             Delete, All,                     REFUSE,  "new"},
  // ---- signature and answer records: the family writes its own, the family and its
  //      therapists read (those the patient's file names; the office is not among them), nobody
  //      deletes them or changes what was signed or answered
  {kEachAnswerRecord,         Find,   A | V | Lu,              ALLOW,   "new"},
  {kEachAnswerRecord,         Find,   Anon | B | Ca | Of,      REFUSE,  "new"},
  {kEachAnswerRecord,         Get,    A | V | Lu,              ALLOW,   "new"},
  {kEachAnswerRecord,         Get,    Anon | B | Ca | Of,      REFUSE,  "new"},
  {kEachAnswerRecord,         Count,  A | V | Lu,              ALLOW,   "new"},
  {kEachAnswerRecord,         Count,  Anon | B | Ca | Of,      REFUSE,  "new"},
  {kEachAnswerRecord,         Create, A | V,                   ALLOW},                         // A's family
  {kEachAnswerRecord,         Create, B,                       ALLOW,   "", R"({"parentID":502,"pid":1002})"},
  {kEachAnswerRecord,         Create, Anon | B | Lu | Ca | Of, REFUSE},                        // A's family
  {kEachAnswerRecord,         Create, A | V,                   REFUSE,  "", R"({"parentID":502,"pid":1002})"},
  {kEachAnswerRecord,         Update, All,                     REFUSE,  "new",         R"({"pid":1002})"},
  {kEachSignedRecord,         Update, All,                     REFUSE,  "new",         R"({"onUpdate":9.99})"},
  {kEachAnswerRecord,         Delete, All,                     REFUSE,  "new"},
  {"Covid19Sig",              Create, A | V,                   REFUSE,  "", R"({"pid":1002})"},  // A naming B's child
  {"Covid19Sig",              Update, A | V,                   ALLOW,   "new",         R"({"imgFile":{"__type":"File","name":"$file","url":"$file"}})"},
  {"Covid19Sig",              Update, Anon | B | Lu | Ca | Of, REFUSE,  "new",         R"({"imgFile":{"__type":"File","name":"$file","url":"$file"}})"},
  // the list's signature row asks for the parent's signatures of today that hold their image
  {"Covid19Sig",              Find,   A | V | Lu,              ALLOW,   "new signed",  R"({"parentID":501,"SDate":"$today","imgFile":{"$exists":true}})"},
  {"Covid19Sig",              Find,   Anon | B | Ca | Of,      REFUSE,  "new signed",  R"({"parentID":501,"SDate":"$today","imgFile":{"$exists":true}})"},
  // the day's transcript of a conversation is written again with each text of the day
  {"QVStatusUpdate",          Update, A | V,                   ALLOW,   "new",         R"({"statusUpdate":"ana.pena (access check): again - ","endTime":"10:05","onUpdate":1.56})"},
  {"QVStatusUpdate",          Update, Anon | B | Lu | Ca | Of, REFUSE,  "new",         R"({"statusUpdate":"somebody else's words"})"},
  // ---- install logs: written with a session, read back and written again by its own person
  {"InstallLog",              Find,   All,                     REFUSE,  "new"},
  {"InstallLog",              Count,  All,                     REFUSE,  "new"},
  {"InstallLog",              Get,    A | V,                   ALLOW,   "new"},
  {"InstallLog",              Get,    Anon | B | Lu | Ca | Of, REFUSE,  "new"},
  {"InstallLog",              Create, SignedIn,                ALLOW},
  {"InstallLog",              Create, Anon,                    REFUSE},
  {"InstallLog",              Update, A | V,                   ALLOW,   "new",         R"({"deviceToken":"","MDate":"$today","onUpdate":1.56,"channels":["parent501ios","parent501"]})"},
  {"InstallLog",              Update, A | V,                   REFUSE,  "new",         R"({"parentID":502})"},
  {"InstallLog",              Update, Anon | B | Lu | Ca | Of, REFUSE,  "new",         R"({"MDate":"$today"})"},
  {"InstallLog",              Delete, All,                     REFUSE,  "new"},
  {"VisitorInstallLog",       Find,   All,                     REFUSE,  "new"},
  {"VisitorInstallLog",       Get,    A | V,                   ALLOW,   "new"},
  {"VisitorInstallLog",       Get,    Anon | B | Lu | Ca | Of, REFUSE,  "new"},
  {"VisitorInstallLog",       Create, V,                       ALLOW},
  {"VisitorInstallLog",       Create, Anon,                    REFUSE},
  // ---- _User: a user reads and edits itself only, its ids stay the signIn function's
  {"_User",                   Find,   All,                     REFUSE,  "A"},
  {"_User",                   Count,  All,                     REFUSE,  "A"},
  {"_User",                   Get,    A | V,                   ALLOW,   "A"},
  {"_User",                   Get,    Anon | B | Lu | Ca | Of, REFUSE,  "A"},
  {"_User",                   Create, All,                     REFUSE,  "", R"({"username":"$unique","password":"$unique"})"},
  {"_User",                   Update, A | V,                   ALLOW,   "A",           R"({"email":"ana.pena@example.test"})"},
  {"_User",                   Update, A | V,                   REFUSE,  "A",           R"({"parentID":502})"},
  {"_User",                   Update, Anon | B | Lu | Ca | Of, REFUSE,  "A",           R"({"email":"someone@example.test"})"},
  {"_User",                   Delete, Anon | B | Lu | Ca | Of, REFUSE,  "A"},
  // ---- _Role, _Session: nobody lists or makes them, nobody joins a role
  {"_Role",                   Find,   All,                     REFUSE,  "office"},
  {"_Role",                   Count,  All,                     REFUSE,  "office"},
  {"_Role",                   Create, All,                     REFUSE,  "", R"({"name":"access$unique","ACL":{"*":{"read":true}}})"},
  {"_Role",                   Update, A | V,                   REFUSE,  "office",      R"({"users":{"__op":"AddRelation","objects":[{"__type":"Pointer","className":"_User","objectId":"$anaUser"}]}})"},
  {"_Session",                Find,   All,                     REFUSE,  "A"},
  {"_Session",                Count,  All,                     REFUSE,  "A"},
  {"_Session",                Create, All,                     REFUSE,  "", "{}"},
  // ---- _Installation: the own person's channel only (more in the installation test below)
  {"_Installation",           Find,   All,                     REFUSE,  "new"},
  {"_Installation",           Count,  All,                     REFUSE,  "new"},
  {"_Installation",           Create, SignedIn,                ALLOW,   "", R"({"deviceType":"ios","installationId":"$unique","channels":["$channel"]})"},
  {"_Installation",           Create, Anon,                    ALLOW,   "", R"({"deviceType":"ios","installationId":"$unique","channels":[]})"},
  {"_Installation",           Update, A | V,                   ALLOW,   "new",         R"({"channels":["parent501ios","parent501"]})"},
  {"_Installation",           Delete, All,                     REFUSE,  "new"},
  // ---- files, classes and fields
  {"files",                   Upload, SignedIn,                ALLOW},
  {"files",                   Upload, Anon,                    REFUSE},
  {"AccessProbe",             Create, All,                     REFUSE,  "", R"({"note":"a class nobody made"})"},
  // ---- the directory through Cloud Code: no password but the caller's own
  {"directoryParentList",     Call,   All,                     ALLOW,   "A's entries with her own password", R"({"username":"ana.pena","password":"demo1234"})"},
  {"directoryParentList",     Call,   All,                     ALLOW,   "A's entries, no password",          R"({"username":"ana.pena","password":"wrong"})"},
  {"directoryParentList",     Call,   All,                     ALLOW,   "A's entries, no password",          R"({"visitorCode":"visit1"})"},
  {"directoryTherapist",      Call,   All,                     ALLOW,   "lucia's record with her own passwd", R"({"username":"lucia","password":"demo1234"})"},
  {"directoryTherapist",      Call,   All,                     ALLOW,   "an empty record",                   R"({"username":"lucia","password":"wrong"})"},
  {"directoryTherapistList",  Call,   A | V,                   ALLOW,   "A's child's therapists and the offices, no password", "{}"},
  {"directoryTherapistList",  Call,   Lu,                      ALLOW,   "lucia and the offices, no password", "{}"},
  {"directoryTherapistList",  Call,   Anon,                    REFUSE,  "",                                  "{}"},
  {"signIn",                  Call,   All,                     REFUSE,  "",                                  R"({"username":"nobody","password":"demo1234"})"},
  // ---- the empty push to the own person's other devices (more in the push test below)
  {"refreshOtherDevices",     Call,   SignedIn,                ALLOW,   "",                                  R"({"channel":"$channel","installationId":"$unique"})"},
  {"refreshOtherDevices",     Call,   A | V | Lu,              REFUSE,  "",                                  R"({"channel":"parent502","installationId":"$unique"})"},
  {"refreshOtherDevices",     Call,   Anon,                    REFUSE,  "",                                  R"({"channel":"parent501","installationId":"$unique"})"},
};
// clang-format on

std::string collection(const std::string& cls) {
  // Parse serves its built-in classes under paths of their own and the others below "classes/":
  // "_User" becomes "users", "Message" becomes "classes/Message". An objectId can be appended
  // after a slash in both forms, which the callers rely on.
  if (cls == "_User") return "users";
  if (cls == "_Installation") return "installations";
  if (cls == "_Role") return "roles";
  if (cls == "_Session") return "sessions";
  return "classes/" + cls;
}

// ---- what a directory function's text must show

std::vector<std::string> tagValues(const std::string& text, const std::string& tag) {
  // Values are collected in the order of the text, with one entry per opening tag, so the size of
  // the result tells how often a tag occurs. An empty element adds an empty string and still
  // counts, which matters to the checks that forbid a password altogether.
  std::vector<std::string> values;
  const std::string open = "<" + tag + ">", close = "</" + tag + ">";
  // The next search starts one character after the last opening tag, not after its closing tag, so
  // an opening tag nested inside a value is found too.
  for (auto at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    const auto start = at + open.size();
    // In "<tid>12</tid>" the value starts at 5 and the closing tag is at 7, so two characters are
    // taken. If the closing tag is missing, find gives npos and the count becomes huge, so substr
    // takes the rest of the text: a cut-off password still shows up as a value.
    values.push_back(text.substr(start, text.find(close, start) - start));
  }
  return values;
}

// The number is searched together with both its tags, so 5 is not mistaken for a part of 157, nor
// 12 for a part of 1201.
bool holdsTid(const std::string& text, long long tid) {
  return text.find("<tid>" + std::to_string(tid) + "</tid>") != std::string::npos;
}

// The parent list and the therapist records use different tag names for it, so both are looked
// for. The opening tag alone is enough, even when nothing follows it.
bool holdsAPassword(const std::string& text) {
  return text.find("<password>") != std::string::npos || text.find("<passwd>") != std::string::npos;
}

// "" when the text shows what `shows` names, else what is wrong with it. The text itself is never
// repeated: it may hold a password.
std::string wrongWith(const std::string& shows, const std::string& text) {
  // A row that names nothing is satisfied by an answer without an error. The refresh and sign-in
  // rows use this, as they ask about the right to call and not about a text.
  if (shows.empty()) return "";
  // A prefix match, so this branch takes both wordings of A's entries, with and without her
  // password. What they have in common is checked first and the password afterwards.
  if (shows.rfind("A's entries", 0) == 0) {
    // This also catches an empty text, which attempt passes on when the function's result is no
    // object or holds no text.
    if (text.rfind("<parents>", 0) != 0) return "no parent list";
    const auto names = tagValues(text, "username");
    if (names.empty()) return "no entry";
    for (const auto& name : names) {
      if (name != "ana.pena") return "an entry of another person";
    }
    const auto passwords = tagValues(text, "password");
    // The forbidding case has to return before the next line, which asks for the opposite. Here
    // even an empty password tag is too much, as tagValues counts it.
    if (shows == "A's entries, no password") return passwords.empty() ? "" : "a password";
    // With the right password at least one entry must show it. Without this line an answer that
    // left out every password would pass, because the loop below would have nothing to compare.
    if (passwords.empty()) return "no password";
    for (const auto& password : passwords) {
      if (password != "demo1234") return "a password other than the caller's";
    }
    return "";
  }
  if (shows == "lucia's record with her own passwd") {
    const auto passwd = tagValues(text, "passwd");
    if (!holdsTid(text, 12)) return "not lucia's record";
    // Exactly one value is demanded, so a second passwd in the text fails the check even when it
    // equals the first.
    return passwd.size() == 1 && passwd[0] == "demo1234" ? "" : "not the caller's passwd";
  }
  if (shows == "an empty record") {
    // The whole text is compared rather than searched, so a single extra field in the answer to a
    // wrong password is noticed.
    return text == "<therapist></therapist>" ? "" : "a record for a wrong password";
  }
  // The order matters: the branches above judge passwords on their own terms and return, while the
  // ones below describe lists in which nobody's password may stand. A new check that permits a
  // password belongs above this line.
  if (holdsAPassword(text)) return "a password";
  if (shows == "A's child's therapists and the offices, no password") {
    // A list can be wrong in two directions, so this first looks for the entries that must be
    // there: 12 and 14 from the file of A's child, 157 as an office and 5 as the developer. The
    // return below then looks for 18 and 9, which stand on B's side.
    if (!holdsTid(text, 12) || !holdsTid(text, 14) || !holdsTid(text, 157) || !holdsTid(text, 5)) {
      return "a therapist of A's child, an office or the developer is missing";
    }
    return holdsTid(text, 18) || holdsTid(text, 9) ? "a therapist not of A's child" : "";
  }
  if (shows == "lucia and the offices, no password") {
    if (!holdsTid(text, 12) || !holdsTid(text, 157)) return "lucia or an office is missing";
    // A therapist sees less than a parent: 14 and 5, which A's list must hold, are already too
    // much in lucia's.
    return holdsTid(text, 14) || holdsTid(text, 18) || holdsTid(text, 5) ? "another therapist" : "";
  }
  // An unknown name counts as wrong instead of passing, so a misspelt expectation makes its ALLOW
  // row fail and appears in the message.
  return "no check named " + shows;
}

// ---- the fixture

class AccessFixture : public ::testing::Test {
 protected:
  // Runs after TearDown, also when SetUp stopped halfway, so whatever had been written by then is
  // removed. Records go in the reverse order of their writing. It sits in the destructor because a
  // derived fixture's TearDown replaces the base's; the backend member is still alive while this
  // body runs.
  ~AccessFixture() override {
    for (auto it = written_.rbegin(); it != written_.rend(); ++it) {
      removeAsMaster(it->first, it->second);
    }
  }

  // Each person gets one client per test, made and signed in at the first request and reused
  // afterwards, so the rows of a person share a session. References stay valid while further
  // people are added, because a std::map does not move its elements.
  AccessClient& client(Actor actor) {
    auto found = clients_.find(actor);
    if (found == clients_.end()) {
      found = clients_.emplace(actor, AccessClient(live)).first;
      const json& credential = person(actor).credential;
      // The client without a credential is kept as it is; its requests are those of a phone on
      // which nobody has signed in.
      if (!credential.is_null()) {
        // A failed sign-in is recorded but does not stop here, since a gtest ASSERT cannot leave a
        // function that returns a value. The client stays in the map and is not signed in again;
        // AccessE2E::SetUp therefore checks HasFailure after going through everybody.
        EXPECT_TRUE(found->second.signIn(credential)) << person(actor).name << " got no session";
      }
    }
    return found->second;
  }

  // What the master key writes for the test, removed again when it ends.
  std::string writeAsMaster(const std::string& cls, const json& fields) {
    // Returns the new objectId, or an empty string after recording a failure, so a caller that
    // cannot go on without the record has to check. The megabyte test asserts on it, and SetUp
    // asks HasFailure at its end.
    const auto answer = live.await([&](auto cb) {
      // Installations are not created below "classes/", so they take the client's own call for
      // them; the remaining classes share createObject.
      cls == "_Installation" ? live.client().createInstallation(fields, cb)
                             : live.client().createObject(cls, fields, cb);
    });
    const std::string id = answer.ok() ? core::readText(*answer.response, "objectId") : "";
    EXPECT_FALSE(id.empty()) << "the master key could not write " << cls << ": "
                             << answer.error.value_or("");
    // An empty id must not get into the list: the clean-up would then send a DELETE to the class's
    // path with nothing after the slash.
    if (!id.empty()) written_.emplace_back(cls, id);
    return id;
  }

  // A request of the practice's own systems, for what the client's own calls do only with a
  // session (users) or not at all (installations, schemas).
  backend::ParseResponse asMaster(const std::string& method, const std::string& path,
                                  const json& body = json()) {
    // Method and path are free, which lets the tests delete users' fields, edit roles and change
    // schemas. The answer comes back unchecked; callers that only clean up ignore it, others look
    // at ok().
    return live.await([&](auto cb) { live.client().sendRequest(path, body, "", method, cb); });
  }

  // The answer is dropped on purpose: a record that a wrongly allowed delete already took away is
  // no new failure during the clean-up.
  void removeAsMaster(const std::string& cls, const std::string& id) {
    asMaster("DELETE", collection(cls) + "/" + id);
  }

  // Anything but a successful read counts as absent. The delete check uses it to look past the
  // person's answer at what the backend still holds.
  bool existsAsMaster(const std::string& cls, const std::string& id) {
    return asMaster("GET", collection(cls) + "/" + id).ok();
  }

  // Declared first and so destroyed last: the clients below are built from it, and the destructor
  // still sends its deletes through it.
  LiveBackend live;
  // Filled on demand by client(); tests that end a session build their own clients instead, so
  // that this map keeps working ones.
  std::map<Actor, AccessClient> clients_;
  // Kept in the order of writing, which the destructor follows backwards. Tests may add records
  // that a person, and not the master key, created.
  std::vector<std::pair<std::string, std::string>> written_;  // class, objectId
};

// ---- the table

class AccessE2E : public AccessFixture {
 protected:
  // The steps build on each other: sign-ins give the session for the upload, the upload gives the
  // name behind "$file", the seeded rows give A's user id behind "$anaUser", and the fixtures are
  // expanded with all of these. Moving a step up would expand a word to an empty string.
  void SetUp() override {
    for (const Actor actor : kActors) client(actor);
    // A person without a session would be refused everywhere, and the REFUSE rows would then pass
    // for the wrong reason. So the test stops before the table is run.
    ASSERT_FALSE(HasFailure()) << "every person signs in through the signIn function";

    const auto upload = client(A).upload("access_signature.png", "image/png", "not a picture");
    // The content does not have to be an image: the records merely refer to a stored file by its
    // name. A's own session uploads it, not the master key.
    ASSERT_TRUE(upload.ok()) << "A's session uploads: " << upload.error();
    file_ = upload.body.value("name", "");
    files_.push_back(file_);

    // The seed keys find the demo's own messages, which the table uses for reading. The writes and
    // deletes on messages go to the "new" rows below, so the demo data stay as they were.
    seeded("Message", "A>12", {{"seedKey", "msg-501-to-12"}});
    seeded("Message", "B>12", {{"seedKey", "msg-502-to-12-a"}});
    seeded("Message", "18>B", {{"seedKey", "begona-001"}});
    seeded("Message", "157>A", {{"seedKey", "msg-157-to-501"}});
    seeded("VisitorCode", "visit1", {{"visitorCode", "visit1"}});
    for (const int id : {1001, 1002, 1008}) seeded("PatientFile", std::to_string(id), {{"ID", id}});
    // The ids serve as row names in the table. Number 0 is the version record that even a phone
    // without a session may read.
    for (const int id : {0, 12, 18, 157}) seeded("TherapistFile", std::to_string(id), {{"ID", id}});
    seeded("PatientCalDay", "A", {{"seedKey", "cal-501-a"}});
    seeded("BackupVisit", "A", {{"seedKey", "pe-501-spring"}});
    // A signs in with another name than the one her backend user carries: the record is found as
    // "parent501", built like her channel.
    seeded("_User", "A", {{"username", "parent501"}});
    seeded("_Role", "office", {{"name", "office"}});
    // Comes after the line for _User, because the map's [] would otherwise insert an empty id and
    // the query would ask for nobody's session. The sign-ins above made sure that a session of
    // this user exists.
    seeded("_Session", "A", {{"user", userPointer(rows_[{"_User", "A"}])}});

    const Person& ana = person(A);
    // familyRecord leaves sender and receiver out of a message; they are set here, so the same
    // record can be written in both directions. That yields one message that lucia may mark as
    // read and one that A may answer.
    const auto message = [&](const std::string& cls, long long from, long long to) {
      json fields = familyRecord(cls);
      fields.update({{"parentSenderID", from}, {"parentReceiverID", to}, {"pid", 1001}});
      return expand(fields, ana);
    };
    fixture("Message", "new A>12", message("Message", 501, 12));
    fixture("Message", "new 12>A", message("Message", 12, 501));
    fixture("Message1", "new A>12", message("Message1", 501, 12));
    fixture("VisitorCode", "new",
            {{"visitorCode", LiveBackend::unique("accessfx")},
             {"validDate", core::localDateTextDaysBefore(live.loop().now(), 1)},
             {"username", "ana.pena"},
             {"parentID", 501}});
    // This fixture has a fixed ID, so a run that broke off before its clean-up could have left a
    // second record with the same number. It is cleared first; the fixtures with a unique or
    // repeated value do not need this.
    testing::removeLiveRecords(live, "PatientFile", {{"ID", 1901}});
    fixture("PatientFile", "new",
            {{"ID", 1901},
             {"parentID", 501},
             {"name", "Access Fixture"},
             {"ptTID1", 12},
             {"discharged", 0}});
    // As with the patient's file, the number is fixed, so a leftover of an interrupted run is
    // removed before the new record is written.
    testing::removeLiveRecords(live, "TherapistFile", {{"ID", 1999}});
    fixture("TherapistFile", "new", {{"ID", 1999}, {"name", "Access Fixture"}, {"office", 0}});
    fixture("PatientCalDay", "new",
            {{"parentID", 501}, {"pid", 1001}, {"VDate", today()}, {"makeupType", 1}});
    fixture("BackupVisit", "new",
            {{"parentID", 501}, {"pid", 1001}, {"tid", 12}, {"type", 1}, {"VDate", today()}});
    // Seven records, one per class, each under the row name "new". The rows marked for a group of
    // classes can therefore use the same name whatever class is in turn.
    for (const std::string& cls : kAnswerRecordClasses)
      fixture(cls, "new", expand(familyRecord(cls), ana));
    // The query for today's signatures asks for imgFile to exist, so it gets a record of its own
    // whose image is set here. "$file" stands in both name and url, and expand replaces it inside
    // the nested object as well.
    json signedToday = familyRecord("Covid19Sig");
    signedToday["imgFile"] = {{"__type", "File"}, {"name", "$file"}, {"url", "$file"}};
    fixture("Covid19Sig", "new signed", expand(signedToday, ana));
    fixture("InstallLog", "new", expand(familyRecord("InstallLog"), ana));
    fixture("VisitorInstallLog", "new", expand(familyRecord("VisitorInstallLog"), ana));
    // Its channel is A's, so A may change it in the table. It carries no device token; the push
    // tests register phones of their own.
    fixture("_Installation", "new",
            {{"deviceType", "ios"},
             {"installationId", LiveBackend::unique("access")},
             {"channels", {"parent501"}}});
    // An ASSERT inside seeded leaves only that helper, and writeAsMaster merely records its
    // failure. This line turns either into an end of SetUp, so the table is not run with rows that
    // have no id.
    ASSERT_FALSE(HasFailure());
  }

  // Runs before the fixture's destructor removes the written records. It undoes what that list
  // does not cover: uploaded files, and changes made to records of the demo that have to stay.
  void TearDown() override {
    for (const auto& name : files_) {
      live.await(
          [&](auto cb) { live.client().deleteFile(name, testing::devserverMasterKey(), cb); });
    }
    // What a wrongly allowed write changed on the demo's own records.
    const auto lucia = liveRecords(live, "TherapistFile", {{"ID", 12}});
    // The table lets lucia try to make herself an office. The record is read back first and
    // written only when the value differs from 0, so a run in which the attempt was refused leaves
    // it alone.
    if (!lucia.empty() && core::readId(lucia[0], "office") != 0) {
      live.await([&](auto cb) {
        live.client().updateObject("TherapistFile", core::readText(lucia[0], "objectId"),
                                   {{"office", 0}}, cb);
      });
    }
    // Back out of the office's role, and A's user without an email, whatever was allowed.
    asMaster("PUT", "roles/" + rows_[{"_Role", "office"}],
             {{"users",
               {{"__op", "RemoveRelation"}, {"objects", {userPointer(rows_[{"_User", "A"}])}}}}});
    // Here an allowed write is undone: the table has A set an email on her own user, and the
    // seeded user must not keep it for the next run. Parse's Delete operation removes the field
    // instead of emptying it.
    asMaster("PUT", "users/" + rows_[{"_User", "A"}], {{"email", {{"__op", "Delete"}}}});
  }

  // Parse's JSON form for a reference to a user. The session query and the role's relation both
  // need this object; a plain objectId would not match there.
  static json userPointer(const std::string& id) {
    return {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", id}};
  }

  // Taken from the loop's clock, the same that dates the records in familyRecord, so the "$today"
  // of a query and the date in a fixture agree unless midnight falls between them.
  std::string today() { return core::localDateText(live.loop().now()); }

  // The record of `cls` as the app writes it for A's family (ids as "$" words where they follow
  // the writer).
  json familyRecord(const std::string& cls) {
    // The app's own builders make most of these records, so a field that the app adds is put to
    // the backend's rules without a change here. A class without a branch gets an empty object at
    // the end.
    const std::int64_t now = live.loop().now();
    const double update = core::kCurrentUpdate;
    // Sender and receiver are missing on purpose: each create row has to name them, since they are
    // what the rule is about. The "$unique" in the text keeps two test messages apart.
    if (cls == "Message" || cls == "Message1") {
      return backend::message::toJson(backend::message::writtenAt(
          {.text = "access check $unique", .senderName = "access check"}, now, update));
    }
    const backend::message::Message message = backend::message::read(
        {{"pid", 1001}, {"MDate", today()}, {"apptTime", "Saturday 10:00 AM"}});
    // The common part of the answers to one message about child 1001. The confirmation, the
    // Saturday appointment and the surveys start from it and add their own fields.
    const auto answer = answerRecord(message, 501, {1001}, now, update);
    if (cls == "Covid19Sig") {
      signature::SigningFacts facts;
      facts.parentId = 501;
      facts.deviceId = "access-check";
      facts.dateTime = backend::message::dateTimeText(now);
      facts.currentUpdate = update;
      return backend::signature::toJson(signature::signatureRecord(facts, 1001, {}, "", now));
    }
    if (cls == "Covid19SigLog") {
      return backend::signature::toJson(signature::signatureLogRecord(501, 1001, now, update));
    }
    if (cls == "Covid19SigConfirmation") {
      // The shared answer is const and is copied before the confirmation is set.
      auto confirmed = answer;
      confirmed.confirmed = 1;
      return backend::visit_answer::toJson(confirmed);
    }
    if (cls == "SatApptConfirmation") {
      return backend::visit_answer::toJson(satApptConfirmation(answer, message, 1));
    }
    if (cls == "Client2022Survey" || cls == "Client2022Survey1") {
      return backend::survey_answer::toJson(
          surveyRecord(answer, 1001, 9, SurveyAnswer::Yes, calendar::surveyQuestionCount()));
    }
    if (cls == "QVStatusUpdate") {
      return {{"statusUpdate", "ana.pena (access check): hello - "},
              {"pid", 1001},
              {"parentID", 501},
              {"tid", 12},
              {"VDate", today()},
              {"textConvo", 1},
              {"startTime", "10:00"},
              {"endTime", "10:00"},
              {"totalTime", "00m, 01s"},
              {"visitTime", 0.0167},
              {"onUpdate", update}};
    }
    // Both logs have the same fields. The ids stay "$" words because people write their own log:
    // for lucia they become parentID 0 and therapistID 12, for B 502 and 0. With A's ids fixed
    // here the rows for the others would test something else.
    if (cls == "InstallLog" || cls == "VisitorInstallLog") {
      return {{"installationId", "$unique"},
              {"appName", "QMV Text"},
              {"deviceType", "ios"},
              {"deviceToken", ""},
              {"parentID", "$parentID"},
              {"therapistID", "$therapistID"},
              {"MDate", today()},
              {"onUpdate", update}};
    }
    // For classes such as PatientFile, _User or AccessProbe the table's body is then the complete
    // record.
    return json::object();
  }

  // Works on a copy and goes down through objects and arrays, so a word is found at any depth.
  // Values that are no strings come back unchanged, as do strings without a known word.
  json expand(const json& value, const Person& who) {
    if (value.is_structured()) {
      json filled = value;
      // item.value() refers to the element inside `filled`, so the assignment changes the copy in
      // place even though `item` itself is a value.
      for (auto item : filled.items()) item.value() = expand(item.value(), who);
      return filled;
    }
    if (!value.is_string()) return value;
    const std::string& word = value.get_ref<const std::string&>();
    // The result is a number, not a text: "$parentID" becomes 501 and not "501", as the backend's
    // id fields hold numbers. Like the words below, it must be the whole string to be replaced;
    // "$unique" alone may stand inside a longer one.
    if (word == "$parentID") return who.parentId;
    if (word == "$therapistID") return who.therapistId;
    if (word == "$channel") return who.channel();
    if (word == "$today") return today();
    if (word == "$file") return file_;
    if (word == "$anaUser") return rows_[{"_User", "A"}];
    // The digits after the fifth character give the length: "$text10001" becomes 10001 times 'x',
    // one more than the longest text the table expects to be accepted. A word without digits would
    // make stoul throw.
    if (word.rfind("$text", 0) == 0) return std::string(std::stoul(word.substr(5)), 'x');
    const auto unique = word.find("$unique");
    if (unique != std::string::npos) {
      // The 7 is the length of "$unique", so "access$unique" keeps its beginning and loses just
      // the word. Only the first occurrence in a string is replaced, and every string asks for a
      // value of its own.
      return word.substr(0, unique) + LiveBackend::unique("access") + word.substr(unique + 7);
    }
    return value;
  }

  // The first match is taken, so `where` should describe one record. The id does not go into
  // written_: seeded records belong to the demo and are not removed afterwards.
  void seeded(const std::string& cls, const std::string& row, const json& where) {
    const auto found = liveRecords(live, cls, where);
    ASSERT_FALSE(found.empty()) << "no seeded " << cls << " " << where.dump();
    rows_[{cls, row}] = core::readText(found[0], "objectId");
  }

  // A failed write leaves an empty id under the row's name and a recorded failure, which SetUp's
  // last check turns into a stop.
  void fixture(const std::string& cls, const std::string& row, const json& fields) {
    rows_[{cls, row}] = writeAsMaster(cls, fields);
  }

  // Merging comes before expanding, so the words of the standard record and those of the row are
  // filled in by one pass for the same person. An empty body means no fields or parameters of its
  // own.
  json bodyOf(const Cell& cell, const std::string& cls, const Person& who) {
    json body = *cell.body ? json::parse(cell.body) : json::object();
    if (cell.op == Op::Create) {
      json record = familyRecord(cls);
      // The row's fields win and the rest of the standard record stays. A row with
      // "text":"$text10001" replaces the usual text but keeps the sender's name and date, so a
      // refusal can be put down to the length.
      record.merge_patch(body);
      body = std::move(record);
    }
    return expand(body, who);
  }

  // `detail` goes into the failure messages and does not take part in the comparison.
  struct Outcome {
    bool allowed;
    std::string detail;
  };

  // Sends one request as one person and reduces the answer to allowed or not. An error answer
  // counts as refused for every operation, except that a delete also looks at whether the record
  // is gone. The caller compares the result with the row.
  Outcome attempt(const Cell& cell, const std::string& cls, Actor actor) {
    AccessClient& as = client(actor);
    const Person& who = person(actor);
    const auto row = rows_.find({cls, cell.row});
    // A create, an upload and a call work without an existing record. For a call, `row` even holds
    // the name of a check for wrongWith, so looking it up among the records is bound to find
    // nothing.
    const bool onARecord = cell.op != Op::Create && cell.op != Op::Upload && cell.op != Op::Call;
    if (onARecord && row == rows_.end()) {
      ADD_FAILURE() << "the table names no record " << cls << " " << cell.row;
      // The expected value is returned so that a typo in the table is reported once, by the
      // failure above, and not again as a wrong permission.
      return {cell.allowed, "no record"};
    }
    const std::string id = row == rows_.end() ? "" : row->second;
    const std::string path = collection(cls) + "/" + id;
    switch (cell.op) {
      case Op::Find:
      case Op::Count: {
        // Not {"objectId": id}: Parse Server checks a query by objectId alone as a get. A body
        // is the rest of the query the app asks, which must find the record too.
        json where = {{"objectId", {{"$in", {id}}}}};
        // The further conditions are added to the id, so the record has to meet them as well. For
        // today's signatures this proves both that the person may see the record and that the
        // app's own query would return it.
        if (*cell.body) where.update(expand(json::parse(cell.body), who));
        json query = {{"where", where}};
        // With a limit of 0 Parse sends the number and no records, so the row tests the right to
        // count apart from the right to read.
        if (cell.op == Op::Count) query.update({{"count", 1}, {"limit", 0}});
        const auto answer = as.send("GET", collection(cls), nullptr, query);
        if (!answer.ok()) return {false, answer.error()};
        if (cell.op == Op::Count) {
          // A missing count reads as 0 and so as refused. As the query names a single id, the
          // number says whether this person can see that record.
          const long long count = answer.body.value("count", 0LL);
          return {count > 0, "counted " + std::to_string(count)};
        }
        // A query on records one may not read is answered without an error and with fewer results,
        // so success of the request says nothing yet; the id itself has to be in the list.
        for (const auto& record : answer.body.value("results", json::array())) {
          if (core::readText(record, "objectId") == id) return {true, "found"};
        }
        return {false, "not among the results"};
      }
      case Op::Get:
      case Op::Shows: {
        const auto answer = as.send("GET", path);
        if (!answer.ok()) return {false, answer.error()};
        // A successful status is not enough: the record in the answer must be the one asked for.
        if (core::readText(answer.body, "objectId") != id) return {false, "another record"};
        if (cell.op == Op::Get) return {true, "read"};
        // Just the key's presence counts, whatever its value. A read that is refused altogether
        // also ends as not shown, so a REFUSE row means most beside a Get row that allows the same
        // people to read the record, as the table has for therapist 12.
        const bool shown = answer.body.contains(cell.body);
        return {shown, shown ? "shown" : "left out"};
      }
      case Op::Create: {
        const json body = bodyOf(cell, cls, who);
        const auto answer = as.send("POST", collection(cls), body);
        const std::string created = answer.ok() ? core::readText(answer.body, "objectId") : "";
        // An answer without an objectId is treated as a refusal, since no stored record can be
        // named.
        if (created.empty()) return {false, answer.error()};
        removeAsMaster(cls, created);
        // The record has to be removed first: Parse does not drop a class that still holds
        // objects. The same call takes a probing field out of a class again.
        undoSchemaChange(cls, body);
        return {true, "created"};
      }
      case Op::Update: {
        const auto answer = as.send("PUT", path, bodyOf(cell, cls, who));
        // The backend's answer decides here; the stored record is not read back. Changes stay in
        // place for the rows that follow, which run in the order of the table.
        return {answer.ok(), answer.ok() ? "written" : answer.error()};
      }
      case Op::Delete: {
        const auto answer = as.send("DELETE", path);
        // A refusal that deleted the record all the same is no refusal.
        const bool gone = !existsAsMaster(cls, id);
        // Either sign is enough to count as allowed. If the record did go, later rows on the same
        // name fail too, so the first failure in the list is the one to look at.
        return {answer.ok() || gone, answer.ok() ? "deleted" : answer.error()};
      }
      case Op::Upload: {
        const auto answer = as.upload("access_probe.txt", "text/plain", "access probe");
        const std::string name = answer.ok() ? answer.body.value("name", "") : "";
        if (name.empty()) return {false, answer.error()};
        // Remembered at once, so TearDown deletes the file even when the row expected a refusal
        // and the test is going to fail.
        files_.push_back(name);
        return {true, "stored"};
      }
      case Op::Call: {
        // For a call, the row's first column is the name of a Cloud Code function and not a class.
        const auto answer = as.call(cls, bodyOf(cell, cls, who));
        if (!answer.ok()) return {false, answer.error()};
        const json result = answer.body.value("result", json());
        // The call itself succeeded, so the text decides: an answer that shows too much or too
        // little counts as not allowed and fails an ALLOW row. Results without a text are passed
        // on as an empty one.
        const std::string wrong =
            wrongWith(cell.row, result.is_object() ? result.value("text", "") : "");
        return {wrong.empty(), wrong.empty() ? "answered" : "answered with " + wrong};
      }
    }
    return {false, "no such operation"};
  }

  // A create that should have been refused may have added a class or a field: the schema goes
  // back to what the practice keeps.
  void undoSchemaChange(const std::string& cls, const json& body) {
    // The class exists only if the backend let somebody create it, and then it would exist for the
    // next run as well. The probing field is handled likewise below, but only for the bodies that
    // carried it.
    if (cls == "AccessProbe") asMaster("DELETE", "schemas/AccessProbe");
    if (body.contains("accessProbe")) {
      asMaster("PUT", "schemas/" + cls,
               {{"className", cls}, {"fields", {{"accessProbe", {{"__op", "Delete"}}}}}});
    }
  }

  // The table's names lead to ids through this map. The class is part of the key because names
  // such as "new" and "A" are used for many classes.
  std::map<std::pair<std::string, std::string>, std::string> rows_;  // class, row -> objectId
  // TearDown deletes these with the master key. Files have no objectId and are addressed by name,
  // so they cannot go into written_.
  std::vector<std::string> files_;                                   // uploaded for the test
  std::string file_;                                                 // uploaded with A's session
};

// Runs every row for its classes and people without stopping at a difference, and lists the
// differences together at the end, so one run shows the whole effect of a changed rule.
TEST_F(AccessE2E, EveryClassOperationAndPersonAsTheContractSays) {
  std::vector<std::string> wrong;
  for (const Cell& cell : kAccessTable) {
    const std::string what = cell.what;
    // A plain class name becomes a list of one, so that the loop below need not know about the
    // group markers. One kEachAnswerRecord row for All comes to 7 classes times 7 people, or 49
    // attempts.
    const std::vector<std::string> classes = what == kEachAnswerRecord   ? kAnswerRecordClasses
                                             : what == kEachSignedRecord ? kSignedRecordClasses
                                                                         : std::vector{what};
    for (const std::string& cls : classes) {
      for (const Actor actor : kActors) {
        if ((cell.actors & actor) == 0) continue;
        const std::string attempted = cls + " " + opName(cell.op) + " " + cell.row + " " +
                                      cell.body + " by " + person(actor).name;
        // Failures recorded inside attempt, such as a missing record, are printed with this line
        // and can so be traced to a row and a person.
        SCOPED_TRACE(attempted);
        const Outcome outcome = attempt(cell, cls, actor);
        EXPECT_EQ(outcome.allowed, cell.allowed)
            << (cell.allowed ? "refused" : "allowed") << " (" << outcome.detail << ")";
        if (outcome.allowed != cell.allowed) {
          wrong.push_back(std::string(cell.allowed ? "REFUSED " : "ALLOWED ") +
                          attempted.substr(0, 160) + " (" + outcome.detail + ")");
        }
      }
    }
  }
  std::string summary;
  for (const auto& line : wrong) summary += "\n  " + line;
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " cells differ from the table:" << summary;
}

// ---- sessions: a sign-out's logout ends the session that sends it, and no other

using AccessE2ESessions = AccessFixture;

TEST_F(AccessE2ESessions, ALogoutEndsOnlyItsOwnSession) {
  // These clients are built here and not taken from client(), because the test needs two separate
  // sessions of the same user at once, and one without any.
  AccessClient leaving(live), staying(live), nobody(live);
  ASSERT_TRUE(leaving.signIn(person(A).credential));
  ASSERT_TRUE(staying.signIn(person(A).credential));

  // Without a session a logout answers and ends nothing.
  nobody.send("POST", "logout", json::object());
  // Checked before the real logout; afterwards a failure of this session could no longer be told
  // from the expected one.
  EXPECT_TRUE(leaving.send("GET", "users/me").ok()) << "a logout without a session ended A's";
  const auto loggedOut = leaving.send("POST", "logout", json::object());
  ASSERT_TRUE(loggedOut.ok()) << loggedOut.error();
  // 209: Parse's invalid session token.
  EXPECT_EQ(leaving.send("GET", "users/me").code(), 209);
  // Both sessions belong to the same user, so this separates ending one session from signing the
  // person out everywhere.
  EXPECT_TRUE(staying.send("GET", "users/me").ok()) << "another session of A's ended too";
}

// ---- installations and pushes

using AccessE2EPushes = AccessFixture;

// The token addresses the phone at the gateway, and seq marks the point after which notifications
// count for this test. An empty token means that the registration failed; the tests check for it
// before they go on.
struct Device {
  std::string token;
  long long seq = 0;
};

// A phone of the push gateway's device API, as the desktop app registers.
Device registerDevice(LiveBackend& live) {
  engine::HttpRequest request;
  request.method = "POST";
  // The path is appended directly, so the configured address has to end with a slash. This request
  // goes to the gateway, not to the backend, and carries no session.
  request.url = live.settings.pushGatewayUrl + "devices";
  request.headers = {{"Content-Type", "application/json"}};
  request.body =
      json{{"platform", "ios"}, {"deviceId", LiveBackend::unique("access-device")}}.dump();
  std::optional<engine::HttpEvent> ended;
  live.http().send(request, [&](const engine::HttpEvent& event) {
    if (event.kind == engine::HttpEvent::Kind::Ended) ended = event;
  });
  // A timeout leads to a Device with an empty token, as does an answer that is no JSON object
  // below. The function has no other way to report a failure.
  if (!live.waitUntil([&] { return ended.has_value(); })) return {};
  // The last argument turns parse exceptions off; text that is no JSON gives a discarded value,
  // which the next check rejects.
  const json body = json::parse(ended->body, nullptr, false);
  if (!body.is_object()) return {};
  return {body.value("token", ""), body.value("seq", 0LL)};
}

// The notifications queued for the device since it registered; with `waitMs` the gateway holds
// the answer until one comes.
json notifications(LiveBackend& live, const Device& device, int waitMs) {
  // The starting point is the seq from the registration and is not moved on, so asking again
  // returns earlier notifications too. Polling in a loop thus cannot lose one between two
  // requests.
  const auto answer = live.get(live.settings.pushGatewayUrl + "devices/" + device.token +
                               "/notifications?after=" + std::to_string(device.seq) +
                               "&wait=" + std::to_string(waitMs));
  const json list = json::parse(answer.body, nullptr, false);
  // An unreadable answer becomes an empty list, so callers can loop over it and simply ask again.
  return list.is_array() ? list : json::array();
}

// Compares the whole alert text. Notifications without one, such as an empty refresh, are read as
// "" and do not match.
bool heard(const json& list, const std::string& alert) {
  for (const auto& notification : list) {
    if (notification.value("alert", "") == alert) return true;
  }
  return false;
}

// Registration and delivery are checked together: first which channels the backend lets a phone
// take, then one push to B's family, followed by a look at what the gateway kept and what each
// phone received.
TEST_F(AccessE2EPushes, AnInstallationTakesOnlyItsOwnPersonsChannelAndAPushReachesOnlyThatFamily) {
  // The two phones named as taken belong to refused registrations. They have real tokens, so if a
  // refusal had stored something after all, the push would reach them and be noticed at the end.
  const Device anasPhone = registerDevice(live), begonasPhone = registerDevice(live),
               takenByAna = registerDevice(live), takenWithoutSession = registerDevice(live),
               notSignedIn = registerDevice(live);
  for (const Device* device :
       {&anasPhone, &begonasPhone, &takenByAna, &takenWithoutSession, &notSignedIn}) {
    ASSERT_FALSE(device->token.empty()) << "the gateway gave no token";
  }
  // Returns the id together with the answer, because the checks need both. An installation that
  // was wrongly accepted is put on the clean-up list as well.
  const auto install = [&](Actor actor, const Device& device, const json& channels) {
    const auto answer = client(actor).send("POST", "installations",
                                           {{"deviceType", "ios"},
                                            {"installationId", LiveBackend::unique("access")},
                                            {"deviceToken", device.token},
                                            {"channels", channels}});
    const std::string id = answer.ok() ? core::readText(answer.body, "objectId") : "";
    if (!id.empty()) written_.emplace_back("_Installation", id);
    return std::make_pair(id, answer);
  };
  const auto refused = [](const std::pair<std::string, AccessClient::Answer>& attempt) {
    // Code 119 is Parse's answer to a forbidden operation. Asking for it, and not just for some
    // error, keeps a refusal for another reason from passing.
    return attempt.first.empty() && attempt.second.code() == 119;
  };

  EXPECT_TRUE(refused(install(A, takenByAna, {"parent502"}))) << "A took B's channel";
  // Her own channel stands first in the list, so this fails if the backend looks at the first
  // entry only or accepts a list for one permitted channel.
  EXPECT_TRUE(refused(install(A, takenByAna, {"parent501", "parent502ios"})))
      << "A took B's platform channel beside her own";
  EXPECT_TRUE(refused(install(Anon, takenWithoutSession, {"parent502"})))
      << "a phone without a session took B's channel";
  EXPECT_TRUE(refused(install(Anon, takenWithoutSession, {"therapist12"})))
      << "a phone without a session took lucia's channel";
  EXPECT_FALSE(install(Anon, notSignedIn, json::array()).first.empty())
      << "a phone registers before anybody signs in on it";
  const auto anas = install(A, anasPhone, {"parent501ios", "parent501"});
  ASSERT_FALSE(anas.first.empty()) << "A's own channel: " << anas.second.error();
  // A rule checked at creation alone could be got round by changing the record later, so the
  // update is tried too. Had it succeeded, A's phone would also receive the push below.
  const auto moved = client(A).send("PUT", "installations/" + anas.first,
                                    {{"channels", {"parent501", "parent502"}}});
  EXPECT_EQ(moved.code(), 119) << "A moved her installation onto B's channel";
  const auto begonas = install(B, begonasPhone, {"parent502ios", "parent502"});
  ASSERT_FALSE(begonas.first.empty()) << "B's own channel: " << begonas.second.error();

  // Carmen, a therapist of B's child and not of A's, writes to A's family and to B's.
  const std::string alert = "carmen sent you a message";
  const auto push = [&](const std::string& channel) {
    return client(Ca).call(
        "sendPush",
        {{"where", {{"channels", channel}}},
         {"data", {{"alert", alert}, {"badge", "Increment"}, {"sound", "tts_voice_message.mp3"}}}});
  };
  // The gateway keeps pushes of other tests and earlier runs. Filtering by the alert leaves
  // Carmen's, and an unreadable answer counts as none.
  const auto keptPushes = [&] {
    json kept = json::parse(live.get(live.settings.pushGatewayUrl + "pushes").body, nullptr, false);
    json mine = json::array();
    for (const auto& push : kept.is_array() ? kept : json::array()) {
      if (push.value("data", json::object()).value("alert", "") == alert) mine.push_back(push);
    }
    return mine;
  };
  // Counted before either attempt. The pushes from this index on are the ones of this test,
  // provided the gateway appends new ones at the end.
  const std::size_t keptBefore = keptPushes().size();
  // Tried after the count was taken: had the gateway kept this push in spite of the refusal, it
  // would be among the new ones, and the channel check below would fail on it.
  EXPECT_EQ(push("parent501").code(), 119) << "carmen pushed to A's family";
  const auto pushed = push("parent502");
  ASSERT_TRUE(pushed.ok()) << pushed.error();

  // One request lets the gateway wait up to 5 seconds for a notification, and the requests are
  // repeated within 30 seconds.
  ASSERT_TRUE(live.waitUntil([&] { return heard(notifications(live, begonasPhone, 5000), alert); },
                             std::chrono::seconds(30)))
      << "B's phone never heard the push";
  // Declared outside the condition because the list found there is examined afterwards.
  json kept;
  ASSERT_TRUE(live.waitUntil([&] {
    kept = keptPushes();
    return kept.size() > keptBefore;
  })) << "the gateway kept no push";
  bool reachedBegona = false;
  for (std::size_t sent = keptBefore; sent < kept.size(); ++sent) {
    for (const auto& installation : kept[sent].value("installations", json::array())) {
      const std::string token = installation.value("deviceToken", "");
      const json channels = installation.value("channels", json::array());
      // Collected over all new pushes with "or", since several installations may be on B's channel
      // and one of them has to be her phone.
      reachedBegona = reachedBegona || token == begonasPhone.token;
      // Holds for every receiver, also for installations that the demo or another test left on the
      // channel, so it does not depend on what else is registered.
      EXPECT_NE(std::find(channels.begin(), channels.end(), "parent502"), channels.end())
          << "a push reached an installation not on B's channel";
      for (const Device* other : {&anasPhone, &takenByAna, &takenWithoutSession, &notSignedIn}) {
        EXPECT_NE(token, other->token) << "a push reached a phone that is not B's";
      }
    }
  }
  EXPECT_TRUE(reachedBegona);
  for (const Device* other : {&anasPhone, &takenByAna, &takenWithoutSession, &notSignedIn}) {
    // Asked with no waiting time, and only after B's phone had heard the push, so a stray delivery
    // had the same chance to arrive.
    EXPECT_FALSE(heard(notifications(live, *other, 0), alert)) << "a phone not B's heard it";
  }
}

// A refresh tells a person's other phones to load again. The test looks at the receivers recorded
// by the gateway, because such a push has no alert to listen for.
TEST_F(AccessE2EPushes, TheRefreshOfAPersonsOtherDevicesReachesThemAloneAndIsNoPushWithoutOne) {
  const Device asking = registerDevice(live), other = registerDevice(live);
  ASSERT_FALSE(asking.token.empty() || other.token.empty()) << "the gateway gave no token";
  const std::string askingId = LiveBackend::unique("refresh-asking");
  // Both phones are on A's channels and differ in installationId and token, so the id is what can
  // tell the asking phone from the other. Its id is kept in a variable because the search below
  // needs it.
  for (const auto& [device, id] :
       {std::pair{&asking, askingId}, std::pair{&other, LiveBackend::unique("refresh-other")}}) {
    writeAsMaster("_Installation", {{"deviceType", "ios"},
                                    {"installationId", id},
                                    {"deviceToken", device->token},
                                    {"channels", {"parent501", "parent501ios"}}});
  }
  // Each person asks for the own channel. The result is the function's `sent`, read as false when
  // missing, which separates a permitted request that pushed nothing from one that failed.
  const auto refresh = [&](Actor actor, const std::string& installationId) {
    const auto answer = client(actor).call(
        "refreshOtherDevices",
        {{"channel", person(actor).channel()}, {"installationId", installationId}});
    EXPECT_TRUE(answer.ok()) << answer.error();
    return answer.body.value("result", json::object()).value("sent", false);
  };
  EXPECT_TRUE(refresh(A, askingId));
  json reached;
  ASSERT_TRUE(live.waitUntil([&] {
    const json kept =
        json::parse(live.get(live.settings.pushGatewayUrl + "pushes").body, nullptr, false);
    for (const auto& push : kept.is_array() ? kept : json::array()) {
      const json where = push.value("where", json::object());
      // The backend excludes the asking phone with a "$ne" on its installationId. That id is
      // unique to this run, so it also identifies the right push among those kept.
      if (where.value("installationId", json::object()).value("$ne", "") != askingId) continue;
      reached = push.value("installations", json::array());
      return true;
    }
    return false;
  })) << "the gateway kept no refresh";
  std::vector<std::string> tokens;
  for (const auto& installation : reached) tokens.push_back(installation.value("deviceToken", ""));
  // Membership is tested, not equality of the lists, as other installations on A's channels may be
  // reached too.
  EXPECT_NE(std::find(tokens.begin(), tokens.end(), other.token), tokens.end())
      << "the other device was not refreshed";
  EXPECT_EQ(std::find(tokens.begin(), tokens.end(), asking.token), tokens.end())
      << "the refresh went back to the device that asked for it";

  // Carmen's channel: pushed only when some installation of hers takes pushes.
  const auto carmens = liveRecords(
      live, "Installation", {{"channels", "therapist18"}, {"deviceToken", {{"$exists", true}}}});
  // The expectation is computed from the backend's present state instead of being fixed: with no
  // installation of hers that has a device token `sent` must be false, otherwise true. The fresh
  // id belongs to no phone, so it excludes none of them.
  EXPECT_EQ(refresh(Ca, LiveBackend::unique("refresh-alone")), !carmens.empty());
}

// ---- a record longer than any phone writes

using AccessE2EPhones = AccessFixture;

// The texts drawn in a row, however deep its groups go.
void drawnTexts(const engine::DisplayObject& object, std::vector<std::string>& texts) {
  // Texts are appended depth first in the order of the children. Both casts are tried on each
  // object, and objects of other kinds add nothing.
  if (const auto* text = dynamic_cast<const engine::Text*>(&object)) texts.push_back(text->text());
  if (const auto* group = dynamic_cast<const engine::Group*>(&object)) {
    for (const auto& child : group->children()) drawnTexts(*child, texts);
  }
}

// Follows one text of a million bytes through both apps: it must open and scroll in time, show its
// beginning, and draw a small part of itself.
TEST_F(AccessE2EPhones, AMegabyteTextOpensAndScrollsOnBothPhonesShowingABoundedPart) {
  // The unique beginning has two uses: it sets this message apart from those of other runs, and
  // finding it in the row shows that the part drawn is the start of the text.
  const std::string start = LiveBackend::unique("A megabyte from Lucía ");
  std::string text = start;
  while (text.size() < 1'000'000) text += " The quick brown fox jumps over the lazy dog.";
  // The loop goes past the length by up to one sentence, and this cuts it to exactly 1,000,000
  // bytes. The filling is plain ASCII, so the cut cannot split a character; the accented letter
  // lies in the beginning.
  text.resize(1'000'000);
  // Written with the master key, because a person's text of 10,001 characters is already refused,
  // as the access table shows.
  const std::string planted =
      writeAsMaster("Message", backend::message::toJson(backend::message::writtenAt(
                                   {.text = text,
                                    .parentSenderID = 12,
                                    .parentReceiverID = 501,
                                    .pid = 1001,
                                    .senderName = "lucia"},
                                   live.loop().now(), core::kCurrentUpdate)));
  ASSERT_FALSE(planted.empty()) << "the practice's own systems write any length";

  E2EPhone parent(live, "parent");
  E2EPhone therapist(live, "therapist");
  ASSERT_TRUE(parent.start());
  ASSERT_TRUE(therapist.start());
  ASSERT_TRUE(parent.signIn("ana.pena", "demo1234"));
  ASSERT_TRUE(therapist.signIn("lucia", "demo1234"));
  // The parent's phone shows this alert after signing in, and it is closed before the list is
  // used.
  ASSERT_TRUE(parent.closeAlert("Welcome!"));

  // Both ends of the same conversation: A's phone opens it by the therapist's id 12, lucia's by
  // the parent's id 501. The phones are held by reference, so the steps below act on the two
  // started above.
  const struct {
    E2EPhone& phone;
    const char* name;
    ListEntry::Type partner;
    long long id;
  } views[] = {{parent, "A's phone", ListEntry::Type::Therapist, 12},
               {therapist, "lucia's phone", ListEntry::Type::Parent, 501}};
  for (const auto& view : views) {
    SCOPED_TRACE(view.name);
    // The clock covers opening, the way up and the way down, including the waits for rows to be
    // drawn.
    const auto opening = std::chrono::steady_clock::now();
    ASSERT_TRUE(view.phone.openConversation(view.partner, view.id));
    const auto& messages = view.phone.conversation().messages();
    std::optional<std::size_t> row;
    for (std::size_t i = 0; i < messages.size(); ++i) {
      // A message's position in the list is not used as its row in the table; the conversation
      // translates it.
      if (messages[i]->record.objectId == planted) row = view.phone.conversation().rowOfMessage(i);
    }
    ASSERT_TRUE(row) << "the conversation holds no megabyte text";

    // Up to the first row and down again to the long one at the end.
    engine::TableView& table = *view.phone.conversation().table();
    table.scrollTo(0);
    // A row has no group until it is drawn. Waiting for the first one makes sure that the table
    // really left the end, so that the long row is scrolled into view afterwards.
    ASSERT_TRUE(live.waitUntil([&] { return table.rowGroup(0) != nullptr; }));
    // The distance is far greater than the height of a conversation, so the end is reached without
    // knowing how tall the long row is.
    table.scrollTo(table.scrollOffset() + 1e9);
    ASSERT_TRUE(live.waitUntil([&] { return table.rowGroup(*row) != nullptr; }))
        << "the long row is not drawn at the end of the conversation";
    const auto shownMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - opening)
                             .count();
    // In milliseconds, so 20 seconds for each phone.
    EXPECT_LT(shownMs, 20'000) << "opening and scrolling took too long";

    std::vector<std::string> texts;
    // The whole row is searched, including what is drawn beside the message text, so the byte
    // count below covers those texts as well.
    drawnTexts(*table.rowGroup(*row), texts);
    std::size_t drawn = 0;
    bool cut = false, begins = false;
    for (const auto& piece : texts) {
      // size() counts bytes, not characters: an accented letter adds two and the ellipsis three.
      drawn += piece.size();
      // The mark and the beginning may stand in different text objects of the row, so both are
      // collected over all pieces and judged after the loop.
      cut = cut || piece.find("…") != std::string::npos;
      begins = begins || piece.find(start) != std::string::npos;
    }
    EXPECT_TRUE(begins) << "the row does not show the text's beginning";
    EXPECT_TRUE(cut) << "the row does not say that the text goes on";
    // About the 10,000 characters a phone may write, not the million.
    EXPECT_LT(drawn, 12'000u) << "the row draws " << drawn << " bytes of text";
    // Each phone returns to its list before the next view is checked, and a failure here ends the
    // test.
    ASSERT_TRUE(view.phone.backToList());
  }
}

}  // namespace
}  // namespace qmv::scenes
