#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
// text. Every helper here takes a record as the backend sends it (ids as numbers or numeric text,
// fields possibly missing) and never throws.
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

// The fields of a new message completed with what every created message carries: `dateTime`,
// `MDate`, `read` false and `onUpdate`.
nlohmann::json newMessageFields(nlohmann::json fields, std::int64_t epochMs, double currentUpdate);

// A text the viewer writes, as the backend stores it (`Message` and its `Message1` copy): typed
// from the composer to the request. The writer and the partner stand on one pair of id fields,
// `parentSenderID`/`parentReceiverID` when a parent takes part, else `senderID`/`receiverID`.
struct NewText {
  std::string text{};
  std::optional<long long> senderID{};
  std::optional<long long> receiverID{};
  std::optional<long long> parentSenderID{};
  std::optional<long long> parentReceiverID{};
  std::optional<long long> pid{};  // the writer's first patient, when a parent takes part
  std::string senderName{};
  std::string dateTime{};  // dateTimeText() of the moment of writing
  std::string MDate{};     // messageDate() of the same moment
  double onUpdate = 0;
};

// The `Message` of a new text, `read` false.
nlohmann::json toJson(const NewText& text);
// The row of a text before the backend has it: its text, ids, time of writing and patient.
nlohmann::json bubbleRecord(const NewText& text);

// Creates the `Message`, then, once the backend has stored it, its `Message1` copy with the very
// same fields. `onStored` runs when the backend has answered the first creation, whatever the
// answer, before the copy is sent: the push of a new text goes there. `onCopied` runs when the
// copy has been answered; a message the backend did not store gets no copy and no `onCopied`.
void createMessage(RestClient& rest, const nlohmann::json& fields,
                   std::function<void(const ParseResponse&)> onStored = {},
                   std::function<void(const ParseResponse&)> onCopied = {});

// Creates each message as createMessage does, in as few requests as the backend's batch allows:
// the `Message`s together, then, once all of them are answered, together the copies of those the
// backend stored. The hooks hear each message by its position in `messages`; a batch that fails
// as a whole fails each of its messages, as their single creations would have.
void createMessages(RestClient& rest, const std::vector<nlohmann::json>& messages,
                    std::function<void(std::size_t, const ParseResponse&)> onStored = {},
                    std::function<void(std::size_t, const ParseResponse&)> onCopied = {});

// Who wrote a message as a conversation row counts it: `senderID` when present, else
// `parentSenderID` (0 when neither is there).
long long conversationSender(const nlohmann::json& message);

// `read` is exactly false; a message without the field is not unread and is never marked read.
bool isUnread(const nlohmann::json& message);
// `answered` absent counts as not answered.
bool isAnswered(const nlohmann::json& message);

// The kinds. A field may hold a number or numeric text.
bool isGroupText(const nlohmann::json& message);          // `group` 1
bool isReminder(const nlohmann::json& message);           // `reminder` above 0
bool isSaturdayReminder(const nlohmann::json& message);   // `saturdayReminder` 1
bool isVisitConfirmation(const nlohmann::json& message);  // `signatureConfirmation` above 0
bool hasImage(const nlohmann::json& message);             // `imgFile` present
bool isSurvey(const nlohmann::json& message);             // `survey` above 0
bool isOfficeNotice(const nlohmann::json& message);       // `senderID` 156 to a therapist
bool isBroadcast(const nlohmann::json& message);          // `parentSenderID` 156
// The 1-based number of a survey question; 0 when missing.
long long questionId(const nlohmann::json& message);

// A message that waits for its receiver's answer stays unread until answered: an unanswered
// survey, reminder, or visit confirmation without an image.
bool needsAnswer(const nlohmann::json& message);

// The viewer is the message's receiver, on either pair of fields: only a receiver reads a message
// as seen, or answers one.
bool receivedBy(const nlohmann::json& message, long long viewerId);

// The queries. Every one answers the `Message` records as the backend sent them.

// One half of a conversation: what `senderId` sent `receiverId` on one pair of fields
// (`parentSenderID`/`parentReceiverID` when a parent takes part, else `senderID`/`receiverID`),
// from `windowStart` (an `MDate`) on, oldest first by `createdAt`.
struct ConversationHalf {
  const char* senderField = "senderID";
  long long senderId = 0;
  const char* receiverField = "receiverID";
  long long receiverId = 0;
  std::string windowStart{};
};
// Without a limit the backend answers only its default first page, so a busy conversation would
// lose part of its window: a half is read page by page, `skip` records in.
inline constexpr int kConversationPageSize = 1000;
void queryConversationPage(RestClient& rest, const ConversationHalf& half, int skip,
                           OnFound<nlohmann::json> onFound);

// One page of the messages to a parent or therapist (`parentReceiverID`) still unread, from
// `windowStart` on, in objectId order after `afterObjectId` (from the first when empty).
inline constexpr std::size_t kUnreadPageSize = 100;
void queryUnreadPage(RestClient& rest, long long receiverId, const std::string& windowStart,
                     const std::string& afterObjectId, OnFound<nlohmann::json> onFound);

// The office's messages to a parent from `windowStart` on: the unread ones, or (`unanswered`)
// the visit confirmations still unanswered.
void queryBroadcasts(RestClient& rest, long long parentId, const std::string& windowStart,
                     bool unanswered, OnFound<nlohmann::json> onFound);

// The stored `Message` of `text`, none of `knownIds`: whether an earlier sending whose answer was
// lost stored it after all. Its text, time, date and ids must all match.
void queryStoredText(RestClient& rest, const NewText& text,
                     const std::vector<std::string>& knownIds, OnFound<nlohmann::json> onFound);

// The `Message1` copy of a text the backend stored already.
void createCopy(RestClient& rest, const NewText& text);

// Writes `fields` onto a stored message (its answer, its being read).
void updateMessage(RestClient& rest, const std::string& objectId, const nlohmann::json& fields);
// The marking of a message as read, for a batch.
BatchRequest markRead(const std::string& objectId, double currentUpdate);

}  // namespace message
}  // namespace qmv::backend
