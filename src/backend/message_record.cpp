/*
 * Turns message records into typed structs and back, and sends the creations, queries and updates
 * that carry them through a RestClient. A new text is stamped by writtenAt, turned into fields by
 * toJson and sent by createMessage or createMessages, so the stamping has to come first. In the
 * other direction the queries share queryMessages, which passes each record of an answer through
 * read and hands the structs to the caller's callback. Creations and queries finish in callbacks
 * after the call returns, and the creating functions hold the RestClient by reference until then,
 * so it must outlive its pending answers.
 */
#include "backend/message_record.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "backend/rest_client.h"
#include "core/local_date.h"
#include "core/record_fields.h"

namespace qmv::backend::message {
namespace {

using core::readId;

}  // namespace

std::string dateTimeText(std::int64_t epochMs) {
  const std::time_t seconds = static_cast<std::time_t>(epochMs / 1000);
  std::tm local{};
  // localtime_r fills the caller's own struct, where plain localtime would share one static buffer
  // between callers.
  localtime_r(&seconds, &local);
  // The POSIX "%x, %I:%M %p" with the zero before each slash and colon dropped, written out so
  // that no locale the platform may have set can change it.
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  char text[64];
  // For 5 March 2024 at 00:07, tm_mon is 2 and tm_year 124, so the parts are 3, 5 and 24; hour 0
  // becomes 12, and the text is "3/5/24, 12:07 AM".
  std::snprintf(text, sizeof text, "%d/%d/%02d, %d:%02d %s", local.tm_mon + 1, local.tm_mday,
                local.tm_year % 100, hour12, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
  return text;
}

std::string messageDate(std::int64_t epochMs) { return core::localDateText(epochMs); }

// Both texts come from the same epochMs, so a message written around midnight cannot carry the
// time of one day and the date of the next.
NewText writtenAt(NewText text, std::int64_t epochMs, double currentUpdate) {
  text.dateTime = dateTimeText(epochMs);
  text.MDate = messageDate(epochMs);
  text.onUpdate = currentUpdate;
  return text;
}

void createMessage(RestClient& rest, const NewText& text,
                   std::function<void(const ParseResponse&)> onStored,
                   std::function<void(const ParseResponse&)> onCopied) {
  // The fields are built once and kept by value in the callback, so the copy matches the stored
  // message even if the caller's text is gone or changed by then.
  const nlohmann::json fields = toJson(text);
  rest.createObject(kMessageClass, fields,
                    [&rest, fields, onStored = std::move(onStored),
                     onCopied = std::move(onCopied)](const ParseResponse& answer) {
                      if (onStored) onStored(answer);
                      // A copy of a message the backend refused would stand for nothing.
                      if (answer.ok()) rest.createObject(kCopyClass, fields, onCopied);
                    });
}

void createMessages(RestClient& rest, const std::vector<NewText>& messages,
                    std::function<void(std::size_t, const ParseResponse&)> onStored,
                    std::function<void(std::size_t, const ParseResponse&)> onCopied) {
  // Shared by the callbacks of one createMessages call: how many creations still wait for an
  // answer, and the copies gathered so far. With three messages of which the second is refused,
  // the count goes 3, 2, 1, 0 and the copies of the first and third then leave together.
  struct Copies {
    std::size_t unanswered;
    std::vector<BatchRequest> stored;
  };
  // The callbacks run after this function has returned, so they own the state jointly; it is freed
  // when the last of them is.
  auto copies = std::make_shared<Copies>(Copies{messages.size(), {}});
  std::vector<BatchRequest> creations;
  creations.reserve(messages.size());
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const nlohmann::json fields = toJson(messages[i]);
    creations.push_back(RestClient::batchedCreate(
        kMessageClass, fields,
        [&rest, copies, i, fields, onStored, onCopied](const ParseResponse& answer) {
          if (onStored) onStored(i, answer);
          if (answer.ok()) {
            // Stays empty when the caller gave no onCopied, so that no wrapper ends up calling an
            // empty function.
            ParseCallback copied;
            // The position is bound here because the list of copies has gaps closed: if message 0
            // is refused, the copy of message 1 is first in its batch and still reports 1.
            if (onCopied) copied = [i, onCopied](const ParseResponse& copy) { onCopied(i, copy); };
            copies->stored.push_back(
                RestClient::batchedCreate(kCopyClass, fields, std::move(copied)));
          }
          // This must come after the copy has been added, or the last message's copy would miss
          // the batch. It relies on each callback running exactly once and not concurrently with
          // another, since the count is a plain integer.
          if (--copies->unanswered == 0) rest.batch(std::move(copies->stored));
        }));
  }
  rest.batch(std::move(creations));
}

namespace {

using nlohmann::json;

// A field's value as the helpers of core/record_fields.h read it, the text moved out.
std::string takeText(json& value) {
  // Anything but a string gives an empty text. The string is moved out, so the value must not be
  // read again afterwards.
  return value.is_string() ? std::move(value.get_ref<std::string&>()) : std::string();
}
// Null stays distinct from an id of 0, which matters where a present senderID takes precedence
// over parentSenderID.
std::optional<long long> takeId(const json& value) {
  if (value.is_null()) return std::nullopt;
  return readId(value);
}
// Accepts a boolean, a number equal to 1, or the exact text "true"; 2, "1" and "True" all read as
// false.
bool takeFlag(const json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value == 1;
  return value.is_string() && value.get_ref<const std::string&>() == "true";
}

// "confirmation" followed by k from 1: the answer to appointment k of several.
std::optional<int> appointmentOfField(std::string_view key) {
  constexpr std::string_view prefix = "confirmation";
  if (key.size() <= prefix.size() || !key.starts_with(prefix)) return std::nullopt;
  int k = 0;
  const char* digits = key.data() + prefix.size();
  const auto [end, error] = std::from_chars(digits, key.data() + key.size(), k);
  // The digits must run to the end of the key and fit an int: "confirmation2" gives 2, while
  // "confirmation2a" and "confirmation0" give nothing and so are ignored by read.
  if (error != std::errc() || end != key.data() + key.size() || k < 1) return std::nullopt;
  return k;
}

using Setter = void (*)(Message&, json&);

// One setter per field the app reads: a record is read in one pass over its own fields, each
// text moved rather than copied, so that a typed row costs no more than the record it comes from.
const std::unordered_map<std::string_view, Setter>& setters() {
  // Built once, at the first call. The keys are views of string literals, which live as long as
  // the program, and the lambdas capture nothing, so each converts to a plain function pointer.
  static const std::unordered_map<std::string_view, Setter> kSetters = {
      {"objectId", [](Message& m, json& v) { m.objectId = takeText(v); }},
      {"createdAt", [](Message& m, json& v) { m.createdAt = takeText(v); }},
      {"parentSenderID", [](Message& m, json& v) { m.parentSenderID = takeId(v); }},
      {"parentReceiverID", [](Message& m, json& v) { m.parentReceiverID = takeId(v); }},
      {"senderID", [](Message& m, json& v) { m.senderID = takeId(v); }},
      {"receiverID", [](Message& m, json& v) { m.receiverID = takeId(v); }},
      {"pid", [](Message& m, json& v) { m.pid = readId(v); }},
      {"senderName", [](Message& m, json& v) { m.senderName = takeText(v); }},
      {"text", [](Message& m, json& v) { m.text = takeText(v); }},
      {"dateTime", [](Message& m, json& v) { m.dateTime = takeText(v); }},
      {"MDate", [](Message& m, json& v) { m.MDate = takeText(v); }},
      {"read",
       [](Message& m, json& v) {
         // Stricter than takeFlag: a 1 or "true" leaves the field empty, and isUnread() is then
         // false.
         if (v.is_boolean()) m.read = v.get<bool>();
       }},
      {"group", [](Message& m, json& v) { m.group = readId(v); }},
      {"answered", [](Message& m, json& v) { m.answered = takeFlag(v); }},
      {"confirmed", [](Message& m, json& v) { m.confirmed = takeFlag(v); }},
      {"answerArray",
       [](Message& m, json& v) {
         if (!v.is_array()) return;
         m.answerArray.reserve(v.size());
         // One number is added per entry, whatever the entry holds, so positions keep matching the
         // appointments.
         for (const auto& entry : v) m.answerArray.push_back(readId(entry));
       }},
      {"reminder", [](Message& m, json& v) { m.reminder = readId(v); }},
      {"saturdayReminder", [](Message& m, json& v) { m.saturdayReminder = readId(v); }},
      {"apptTime", [](Message& m, json& v) { m.apptTime = takeText(v); }},
      {"fromTID", [](Message& m, json& v) { m.fromTID = readId(v); }},
      {"ptName", [](Message& m, json& v) { m.ptName = takeText(v); }},
      {"signatureConfirmation", [](Message& m, json& v) { m.signatureConfirmation = readId(v); }},
      {"sigObjID", [](Message& m, json& v) { m.sigObjID = takeText(v); }},
      {"imgFile",
       [](Message& m, json& v) {
         // A null counts as no picture. Any other value sets the name, possibly to an empty one,
         // and so makes hasImage() true, which ends the wait of a visit confirmation in
         // needsAnswer().
         if (v.is_null()) return;
         m.imgFile = v.is_object() ? core::readText(v, "name") : std::string();
       }},
      {"imgURL", [](Message& m, json& v) { m.imgURL = takeText(v); }},
      {"survey", [](Message& m, json& v) { m.survey = readId(v); }},
      {"questionID", [](Message& m, json& v) { m.questionID = readId(v); }},
      {"aid", [](Message& m, json& v) { m.aid = readId(v); }},
  };
  return kSetters;
}

}  // namespace

// Walks the record's own fields and looks each one up, first in the table, then as a numbered
// confirmation; unknown fields are passed over. The record's strings are left moved-from.
Message read(json&& record) {
  Message message;
  if (!record.is_object()) return message;
  const auto& known = setters();
  for (auto& [key, value] : record.items()) {
    if (const auto setter = known.find(key); setter != known.end()) {
      // The value is a reference into the record, which is what lets a setter move its text out.
      setter->second(message, value);
    } else if (const auto k = appointmentOfField(key); k && !value.is_null()) {
      // Null was ruled out above, so an appointment without an answer stays absent from the map
      // instead of reading as 0, which means declined.
      message.confirmations[*k] = readId(value);
    }
  }
  return message;
}

// The temporary copy selects the overload that moves, and leaves the caller's record untouched.
Message read(const json& record) { return read(json(record)); }

long long Message::conversationSender() const {
  // A senderID that is present wins even when it is 0; only a missing one falls back to
  // parentSenderID.
  return senderID ? *senderID : parentSenderID.value_or(0);
}

bool Message::isOfficeNotice() const {
  return senderID.value_or(0) == kOfficeId && receiverID.value_or(0) > 0;
}

bool Message::needsAnswer() const {
  if (answered) return false;
  return isSurvey() || isReminder() || (isVisitConfirmation() && !hasImage());
}

bool Message::receivedBy(long long viewerId) const {
  // A missing receiver counts as 0 here, so viewerId has to be a real, nonzero id.
  return parentReceiverID.value_or(0) == viewerId || receiverID.value_or(0) == viewerId;
}

namespace {

void queryMessages(RestClient& rest, const char* cls, const nlohmann::json& query,
                   OnFound<Message> onFound) {
  rest.getObjects(cls, query, [onFound = std::move(onFound)](ParseResponse&& answer) {
    if (!onFound) return;
    // The success flag is taken before the next line moves the answer away. The callback also runs
    // for a failed answer, with this flag false.
    Found<Message> found{answer.ok(), {}};
    nlohmann::json results = std::move(answer).resultList();
    found.records.reserve(results.size());
    for (auto& record : results) found.records.push_back(read(std::move(record)));
    onFound(std::move(found));
  });
}

}  // namespace

namespace {

// With viewer 7 and partner 12 the two branches are sender 12 to receiver 7 and sender 7 to
// receiver 12. MDate is compared as text, which works because year, month and day stand in that
// order with fixed widths.
nlohmann::json conversationWhere(const ConversationWindow& window) {
  const auto direction = [&window](long long from, long long to) {
    return nlohmann::json{{window.receiverField, to}, {window.senderField, from}};
  };
  nlohmann::json where = {{"$or",
                           {direction(window.partnerId, window.viewerId),
                            direction(window.viewerId, window.partnerId)}},
                          {"MDate", {{"$gte", window.windowStart}}}};
  // An empty bound is left out. createdAt is a date on the backend, so its bound takes Parse's
  // typed form, unlike the plain text of MDate.
  if (!window.createdUntil.empty()) {
    where["createdAt"] = {{"$lte", {{"__type", "Date"}, {"iso", window.createdUntil}}}};
  }
  return where;
}

}  // namespace

// Pages hold together only in a fixed order: messages created in the same millisecond are
// ordered by id too.
void queryConversationPage(RestClient& rest, const ConversationWindow& window, int skip,
                           OnFound<Message> onFound) {
  nlohmann::json query = {{"where", conversationWhere(window)},
                          {"limit", kConversationPageSize},
                          {"order", "createdAt,objectId"}};
  // Counts records, not pages: with pages of 1000 the third one has a skip of 2000.
  if (skip > 0) query["skip"] = skip;
  queryMessages(rest, kMessageClass, query, std::move(onFound));
}

// Both sort keys are reversed, so this is the exact reverse of the order in queryConversationPage,
// including messages created in the same millisecond.
void queryConversationNewest(RestClient& rest, const ConversationWindow& window,
                             OnFound<Message> onFound) {
  queryMessages(rest, kMessageClass,
                {{"where", conversationWhere(window)},
                 {"limit", kNewestPageSize},
                 {"order", "-createdAt,-objectId"}},
                std::move(onFound));
}

// Pages follow each other by objectId rather than by a count to skip: a message that is read,
// or one that arrives, between two pages then shifts no other message out of the count.
void queryUnreadPage(RestClient& rest, long long receiverId, const std::string& windowStart,
                     const std::string& afterObjectId, OnFound<Message> onFound) {
  nlohmann::json where = {
      {"parentReceiverID", receiverId}, {"read", false}, {"MDate", {{"$gte", windowStart}}}};
  // The comparison is strict, so passing the last objectId of one page starts the next right after
  // it, without repeating that message.
  if (!afterObjectId.empty()) where["objectId"] = {{"$gt", afterObjectId}};
  queryMessages(rest, kMessageClass,
                {{"where", std::move(where)},
                 {"order", "objectId"},
                 {"limit", std::to_string(kUnreadPageSize)}},
                std::move(onFound));
}

void queryBroadcasts(RestClient& rest, long long parentId, const std::string& windowStart,
                     bool unanswered, OnFound<Message> onFound) {
  nlohmann::json where{{"parentReceiverID", parentId},
                       {"MDate", {{"$gte", windowStart}}},
                       {"parentSenderID", kOfficeId}};
  // The two cases filter on different fields: a confirmation that was read but not answered is
  // still found when unanswered is set.
  if (!unanswered) {
    where["read"] = false;
  } else {
    where["answered"] = false;
    where["signatureConfirmation"] = 1;
  }
  queryMessages(rest, kMessageClass, {{"where", std::move(where)}}, std::move(onFound));
}

namespace {

// The fields of a text that its row shows and its stored record is found by.
nlohmann::json bubbleRecord(const NewText& text) {
  nlohmann::json record = {{"text", text.text}, {"dateTime", text.dateTime}};
  const std::pair<const char*, const std::optional<long long>*> ids[] = {
      {"senderID", &text.senderID},
      {"receiverID", &text.receiverID},
      {"parentSenderID", &text.parentSenderID},
      {"parentReceiverID", &text.parentReceiverID},
      {"pid", &text.pid}};
  for (const auto& [field, id] : ids) {
    // An absent id is left out rather than written as null, so a stored record lacks the field and
    // a search by these fields does not constrain it.
    if (*id) record[field] = **id;
  }
  return record;
}

}  // namespace

// objectId stays empty, so answer() changes such a message only locally, and read stays unset, so
// it does not count as unread.
Message bubbleMessage(const NewText& text) {
  Message message;
  message.text = text.text;
  message.dateTime = text.dateTime;
  message.senderID = text.senderID;
  message.receiverID = text.receiverID;
  message.parentSenderID = text.parentSenderID;
  message.parentReceiverID = text.parentReceiverID;
  message.pid = text.pid.value_or(0);
  return message;
}

nlohmann::json toJson(const NewText& text) {
  // Starting from the same fields that queryStoredText searches by keeps the stored record and the
  // later search in agreement.
  nlohmann::json record = bubbleRecord(text);
  record["senderName"] = text.senderName;
  record["MDate"] = text.MDate;
  record["read"] = false;
  record["onUpdate"] = text.onUpdate;
  if (text.group) record["group"] = *text.group;
  return record;
}

void queryStoredText(RestClient& rest, const NewText& text,
                     const std::vector<std::string>& knownIds, OnFound<Message> onFound) {
  // dateTime is exact only to the minute, so the same text sent twice within a minute matches
  // twice; excluding the known ids keeps an already loaded one from being taken for the lost one.
  nlohmann::json where = bubbleRecord(text);
  where.erase("pid");
  where["MDate"] = text.MDate;
  where["objectId"] = {{"$nin", knownIds}};
  // One match is enough to show that the text was stored.
  queryMessages(rest, kMessageClass, {{"where", std::move(where)}, {"limit", 1}},
                std::move(onFound));
}

void createCopy(RestClient& rest, const NewText& text) {
  // The answer is dropped, so the caller does not learn whether the copy was stored.
  rest.createObject(kCopyClass, toJson(text), [](const ParseResponse&) {});
}

namespace {

// Optional parts are sent only when this answer has them, so the update leaves the other stored
// fields alone. A confirmation of 1 for appointment 2 becomes "confirmation2": 1, the form
// appointmentOfField reads back.
nlohmann::json answerFields(const Answer& answer) {
  nlohmann::json fields = {{"answered", true}, {"read", true}, {"onUpdate", answer.onUpdate}};
  if (answer.confirmed) fields["confirmed"] = *answer.confirmed;
  for (const auto& [k, value] : answer.confirmations) {
    fields["confirmation" + std::to_string(k)] = value;
  }
  if (answer.answerArray) fields["answerArray"] = *answer.answerArray;
  return fields;
}

}  // namespace

// The local change does not wait for the backend and is not taken back if the update fails.
// Confirmations merge by appointment: {1: 1} answered with {2: 0} becomes {1: 1, 2: 0}, whereas
// answerArray is replaced whole.
void answer(RestClient& rest, Message& message, const Answer& answer) {
  if (!message.objectId.empty()) answerStored(rest, message.objectId, answer);
  message.answered = true;
  message.read = true;
  if (answer.confirmed) message.confirmed = *answer.confirmed;
  for (const auto& [k, value] : answer.confirmations) message.confirmations[k] = value;
  if (answer.answerArray) message.answerArray = *answer.answerArray;
}

void answerStored(RestClient& rest, const std::string& objectId, const Answer& answer) {
  // The empty callback means that the outcome of the update is not reported to the caller.
  rest.updateObject(kMessageClass, objectId, answerFields(answer), {});
}

// Nothing is sent here: the message changes at once, but its record changes only when the caller
// passes the returned request to a batch. The message needs its objectId, which names the record
// to update.
BatchRequest markRead(Message& message, double currentUpdate) {
  message.read = true;
  return RestClient::batchedUpdate(kMessageClass, message.objectId,
                                   {{"read", true}, {"onUpdate", currentUpdate}}, {});
}

}  // namespace qmv::backend::message
