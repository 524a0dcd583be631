#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "backend/batch.h"
#include "backend/parse_response.h"
#include "backend/records/found_records.h"

namespace qmv::backend {

class RestClient;

// The backend class `Message`: texts, notices, reminders, visit confirmations, surveys and
// broadcasts all share it, and a kind follows from a few number fields and from markers in the
// text. A record is read once into a `Message` at the answer of its query; the kinds are asked
// of that.
namespace message {

inline constexpr const char* kMessageClass = "Message";
// Every message the app creates is written again here; the app never reads it back.
inline constexpr const char* kCopyClass = "Message1";

// The practice's office writes under this id (in `senderID` or `parentSenderID`) and name.
inline constexpr long long kOfficeId = 156;
inline constexpr const char* kOfficeSenderName = "Tamsorn Therapy Services";

// Markers in `text`; none of them is shown to the user.
inline constexpr const char* kConfirmDeclineMarker = "addconfirmdeclinebuttons";
inline constexpr const char* kDeclineOnlyMarker = "adddeclinebuttononly";
// The survey question ends here; after it the text holds "PID:" and the patients' ids.
inline constexpr const char* kSurveyMarker = "addSurveyQuestion";
// A telephone number is written "tel:" and enclosed in "!!!"; the number stays as plain text.
inline constexpr const char* kTelMarker = "tel:";
inline constexpr const char* kTelEnclosure = "!!!";

// The local time of writing as the records show it: "3/5/24, 9:07 AM" (no leading zero on month,
// day or hour; the minutes keep theirs). Two moments of the same minute give the same text, so
// order always comes from `createdAt`.
std::string dateTimeText(std::int64_t epochMs);
// The local date of writing, "%Y-%m-%d": the field every time window compares on.
std::string messageDate(std::int64_t epochMs);

// A message the app writes, as the backend stores it (`Message` and its `Message1` copy): typed
// from the composer (or the group panel, or an answer's notice) to the request. The writer and the
// partner stand on one pair of id fields, `parentSenderID`/`parentReceiverID` when a parent takes
// part, else `senderID`/`receiverID`.
struct NewText {
  std::string text{};
  std::optional<long long> senderID{};
  std::optional<long long> receiverID{};
  std::optional<long long> parentSenderID{};
  std::optional<long long> parentReceiverID{};
  std::optional<long long> pid{};  // the writer's first patient, when a parent takes part
  std::string senderName{};
  std::string dateTime{};            // dateTimeText() of the moment of writing
  std::string MDate{};               // messageDate() of the same moment
  std::optional<long long> group{};  // 1 on a text to a group of parents
  double onUpdate = 0;
};

// `text` written at `epochMs`: its `dateTime`, `MDate` and `onUpdate`.
NewText writtenAt(NewText text, std::int64_t epochMs, double currentUpdate);

// The `Message` of a new text, `read` false.
nlohmann::json toJson(const NewText& text);

// Creates the `Message`, then, once the backend has stored it, its `Message1` copy with the very
// same fields. `onStored` runs when the backend has answered the first creation, whatever the
// answer, before the copy is sent: the push of a new text goes there. `onCopied` runs when the
// copy has been answered; a message the backend did not store gets no copy and no `onCopied`.
void createMessage(RestClient& rest, const NewText& text,
                   std::function<void(const ParseResponse&)> onStored = {},
                   std::function<void(const ParseResponse&)> onCopied = {});

// Creates each message as createMessage does, in as few requests as the backend's batch allows:
// the `Message`s together, then, once all of them are answered, together the copies of those the
// backend stored. The hooks hear each message by its position in `messages`; a batch that fails
// as a whole fails each of its messages, as their single creations would have.
void createMessages(RestClient& rest, const std::vector<NewText>& messages,
                    std::function<void(std::size_t, const ParseResponse&)> onStored = {},
                    std::function<void(std::size_t, const ParseResponse&)> onCopied = {});

// The `Message` as the app reads it: one struct from the backend's answer to the screen. Every
// field the app reads keeps the backend's name; a field the record lacks, or holds in a type the
// reader does not understand, keeps its default.
struct Message {
  std::string objectId{};
  std::string createdAt{};  // an ISO time in UTC: the order of a conversation
  // A conversation that involves a parent names its two people here...
  std::optional<long long> parentSenderID{};
  std::optional<long long> parentReceiverID{};
  // ...one between members of the practice, and the office's notices to a therapist, here.
  std::optional<long long> senderID{};
  std::optional<long long> receiverID{};
  long long pid = 0;
  std::string senderName{};
  std::string text{};
  std::string dateTime{};  // dateTimeText() of the moment of writing
  std::string MDate{};     // messageDate() of the same moment
  // Only a boolean tells: a record without one is neither read nor unread.
  std::optional<bool> read{};
  long long group = 0;
  bool answered = false;
  bool confirmed = false;
  // The answer to appointment k of several (1 confirmed, 0 declined), for each k answered.
  std::map<int, long long> confirmations{};
  // A linked signature request's answers, one per appointment; empty when it has none.
  std::vector<long long> answerArray{};
  long long reminder = 0;
  long long saturdayReminder = 0;
  std::string apptTime{};  // the appointments' times, " and " between two
  long long fromTID = 0;   // the therapist a reminder is from
  std::string ptName{};
  long long signatureConfirmation = 0;
  std::string sigObjID{};  // the signature request a visit confirmation answers
  // The stored picture (a signature), by its file name; none when the record has no `imgFile`.
  std::optional<std::string> imgFile{};
  std::string imgURL{};
  long long survey = 0;
  long long questionID = 0;  // the 1-based number of a survey question
  long long aid = 0;         // the visit a message belongs to, 0 when none

  // Who wrote the message as a conversation row counts it: `senderID` when present, else
  // `parentSenderID` (0 when neither is there).
  long long conversationSender() const;
  bool isUnread() const { return read == false; }
  bool isGroupText() const { return group == 1; }
  bool isReminder() const { return reminder > 0; }
  bool isSaturdayReminder() const { return saturdayReminder == 1; }
  bool isVisitConfirmation() const { return signatureConfirmation > 0; }
  bool hasImage() const { return imgFile.has_value(); }
  bool isSurvey() const { return survey > 0; }
  // From the office (`senderID` 156) to a therapist.
  bool isOfficeNotice() const;
  // From the office to a parent (`parentSenderID` 156).
  bool isBroadcast() const { return parentSenderID.value_or(0) == kOfficeId; }
  // A message that waits for its receiver's answer stays unread until answered: an unanswered
  // survey, reminder, or visit confirmation without an image.
  bool needsAnswer() const;
  // The viewer is the message's receiver, on either pair of fields: only a receiver reads a
  // message as seen, or answers one.
  bool receivedBy(long long viewerId) const;
};

// The record as the backend sent it, ids as numbers or numeric text, fields possibly missing;
// never throws (anything but an object reads as an empty message). The record's texts are moved
// into the message when it is handed over.
Message read(nlohmann::json&& record);
Message read(const nlohmann::json& record);

// The viewer's answer to a message as it is written onto the stored record: `answered` and
// `read` true, `onUpdate`, and what this answer adds.
struct Answer {
  std::optional<bool> confirmed{};
  // Appointment k of several: 1 confirmed, 0 declined.
  std::map<int, long long> confirmations{};
  // A linked signature request's answers, written whole.
  std::optional<std::vector<long long>> answerArray{};
  double onUpdate = 0;
};

// Sets the answer on `message` and writes it onto its stored record; a message the backend has
// not stored yet (no `objectId`) is only changed here.
void answer(RestClient& rest, Message& message, const Answer& answer);
// Writes the answer onto a stored message the app has not loaded (a linked signature request).
void answerStored(RestClient& rest, const std::string& objectId, const Answer& answer);

// The marking of a stored message as read, for a batch, set on `message` too.
BatchRequest markRead(Message& message, double currentUpdate);

// The row of a text before the backend has it: its text, ids, time of writing and patient.
Message bubbleMessage(const NewText& text);

// The queries. Every one answers its `Message`s read with read().

// A conversation: what `viewerId` and `partnerId` sent each other on one pair of fields
// (`parentSenderID`/`parentReceiverID` when a parent takes part, else `senderID`/`receiverID`),
// from `windowStart` (an `MDate`) on; with `createdUntil` (an ISO time) only what was created
// then or before. Both directions are one query (`$or`), each on the conversation index.
struct ConversationWindow {
  const char* senderField = "senderID";
  const char* receiverField = "receiverID";
  long long viewerId = 0;
  long long partnerId = 0;
  std::string windowStart{};
  std::string createdUntil{};
};
// Without a limit the backend answers only its default first page, so a busy conversation would
// lose part of its window: it is read page by page, `skip` records in, oldest first by
// `createdAt`.
inline constexpr int kConversationPageSize = 1000;
void queryConversationPage(RestClient& rest, const ConversationWindow& window, int skip,
                           OnFound<Message> onFound);
// The newest messages of a conversation, newest first by `createdAt`: all that its first screen
// shows, whatever its length.
inline constexpr int kNewestPageSize = 50;
void queryConversationNewest(RestClient& rest, const ConversationWindow& window,
                             OnFound<Message> onFound);

// One page of the messages to a parent or therapist (`parentReceiverID`) still unread, from
// `windowStart` on, in objectId order after `afterObjectId` (from the first when empty).
inline constexpr std::size_t kUnreadPageSize = 100;
void queryUnreadPage(RestClient& rest, long long receiverId, const std::string& windowStart,
                     const std::string& afterObjectId, OnFound<Message> onFound);

// The office's messages to a parent from `windowStart` on: the unread ones, or (`unanswered`)
// the visit confirmations still unanswered.
void queryBroadcasts(RestClient& rest, long long parentId, const std::string& windowStart,
                     bool unanswered, OnFound<Message> onFound);

// The stored `Message` of `text`, none of `knownIds`: whether an earlier sending whose answer was
// lost stored it after all. Its text, time, date and ids must all match.
void queryStoredText(RestClient& rest, const NewText& text,
                     const std::vector<std::string>& knownIds, OnFound<Message> onFound);

// The `Message1` copy of a text the backend stored already.
void createCopy(RestClient& rest, const NewText& text);

}  // namespace message
}  // namespace qmv::backend
