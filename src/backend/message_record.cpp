#include "backend/message_record.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include "backend/rest_client.h"
#include "core/local_date.h"
#include "core/record_fields.h"

namespace qmv::backend::message {
namespace {

using core::readId;

bool hasField(const nlohmann::json& record, const char* field) {
  return record.is_object() && record.contains(field) && !record.at(field).is_null();
}

}  // namespace

std::string dateTimeText(std::int64_t epochMs) {
  const std::time_t seconds = static_cast<std::time_t>(epochMs / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  // The POSIX "%x, %I:%M %p" with the zero before each slash and colon dropped, written out so
  // that no locale the platform may have set can change it.
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  char text[64];
  std::snprintf(text, sizeof text, "%d/%d/%02d, %d:%02d %s", local.tm_mon + 1, local.tm_mday,
                local.tm_year % 100, hour12, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
  return text;
}

std::string messageDate(std::int64_t epochMs) { return core::localDateText(epochMs); }

nlohmann::json newMessageFields(nlohmann::json fields, std::int64_t epochMs, double currentUpdate) {
  fields["dateTime"] = dateTimeText(epochMs);
  fields["MDate"] = messageDate(epochMs);
  fields["read"] = false;
  fields["onUpdate"] = currentUpdate;
  return fields;
}

void createMessage(RestClient& rest, const nlohmann::json& fields,
                   std::function<void(const ParseResponse&)> onStored,
                   std::function<void(const ParseResponse&)> onCopied) {
  rest.createObject(kMessageClass, fields,
                    [&rest, fields, onStored = std::move(onStored),
                     onCopied = std::move(onCopied)](const ParseResponse& answer) {
                      if (onStored) onStored(answer);
                      // A copy of a message the backend refused would stand for nothing.
                      if (answer.ok()) rest.createObject(kCopyClass, fields, onCopied);
                    });
}

void createMessages(RestClient& rest, const std::vector<nlohmann::json>& messages,
                    std::function<void(std::size_t, const ParseResponse&)> onStored,
                    std::function<void(std::size_t, const ParseResponse&)> onCopied) {
  struct Copies {
    std::size_t unanswered;
    std::vector<BatchRequest> stored;
  };
  auto copies = std::make_shared<Copies>(Copies{messages.size(), {}});
  std::vector<BatchRequest> creations;
  creations.reserve(messages.size());
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const nlohmann::json& fields = messages[i];
    creations.push_back(RestClient::batchedCreate(
        kMessageClass, fields,
        [&rest, copies, i, fields, onStored, onCopied](const ParseResponse& answer) {
          if (onStored) onStored(i, answer);
          if (answer.ok()) {
            ParseCallback copied;
            if (onCopied) copied = [i, onCopied](const ParseResponse& copy) { onCopied(i, copy); };
            copies->stored.push_back(
                RestClient::batchedCreate(kCopyClass, fields, std::move(copied)));
          }
          if (--copies->unanswered == 0) rest.batch(std::move(copies->stored));
        }));
  }
  rest.batch(std::move(creations));
}

long long conversationSender(const nlohmann::json& message) {
  return hasField(message, "senderID") ? readId(message, "senderID")
                                       : readId(message, "parentSenderID");
}

bool isUnread(const nlohmann::json& message) {
  if (!message.is_object()) return false;
  const auto read = message.find("read");
  return read != message.end() && read->is_boolean() && !read->get<bool>();
}

bool isAnswered(const nlohmann::json& message) { return core::readFlag(message, "answered"); }

bool isGroupText(const nlohmann::json& message) { return readId(message, "group") == 1; }
bool isReminder(const nlohmann::json& message) { return readId(message, "reminder") > 0; }
bool isSaturdayReminder(const nlohmann::json& message) {
  return readId(message, "saturdayReminder") == 1;
}
bool isVisitConfirmation(const nlohmann::json& message) {
  return readId(message, "signatureConfirmation") > 0;
}
bool hasImage(const nlohmann::json& message) { return hasField(message, "imgFile"); }
bool isSurvey(const nlohmann::json& message) { return readId(message, "survey") > 0; }
bool isOfficeNotice(const nlohmann::json& message) {
  return readId(message, "senderID") == kOfficeId && readId(message, "receiverID") > 0;
}
bool isBroadcast(const nlohmann::json& message) {
  return readId(message, "parentSenderID") == kOfficeId;
}
long long questionId(const nlohmann::json& message) { return readId(message, "questionID"); }

bool needsAnswer(const nlohmann::json& message) {
  if (isAnswered(message)) return false;
  return isSurvey(message) || isReminder(message) ||
         (isVisitConfirmation(message) && !hasImage(message));
}

bool receivedBy(const nlohmann::json& message, long long viewerId) {
  return readId(message, "parentReceiverID") == viewerId ||
         readId(message, "receiverID") == viewerId;
}

namespace {

void queryMessages(RestClient& rest, const char* cls, const nlohmann::json& query,
                   OnFound<nlohmann::json> onFound) {
  rest.getObjects(cls, query, [onFound = std::move(onFound)](ParseResponse&& answer) {
    if (!onFound) return;
    Found<nlohmann::json> found{answer.ok(), {}};
    nlohmann::json results = std::move(answer).resultList();
    found.records.reserve(results.size());
    for (auto& record : results) found.records.push_back(std::move(record));
    onFound(std::move(found));
  });
}

}  // namespace

void queryConversationPage(RestClient& rest, const ConversationHalf& half, int skip,
                           OnFound<nlohmann::json> onFound) {
  nlohmann::json query = {{"where",
                           {{half.receiverField, half.receiverId},
                            {half.senderField, half.senderId},
                            {"MDate", {{"$gte", half.windowStart}}}}},
                          {"limit", kConversationPageSize},
                          {"order", "createdAt,objectId"}};
  if (skip > 0) query["skip"] = skip;
  queryMessages(rest, kMessageClass, query, std::move(onFound));
}

// Pages follow each other by objectId rather than by a count to skip: a message that is read,
// or one that arrives, between two pages then shifts no other message out of the count.
void queryUnreadPage(RestClient& rest, long long receiverId, const std::string& windowStart,
                     const std::string& afterObjectId, OnFound<nlohmann::json> onFound) {
  nlohmann::json where = {
      {"parentReceiverID", receiverId}, {"read", false}, {"MDate", {{"$gte", windowStart}}}};
  if (!afterObjectId.empty()) where["objectId"] = {{"$gt", afterObjectId}};
  queryMessages(rest, kMessageClass,
                {{"where", std::move(where)},
                 {"order", "objectId"},
                 {"limit", std::to_string(kUnreadPageSize)}},
                std::move(onFound));
}

void queryBroadcasts(RestClient& rest, long long parentId, const std::string& windowStart,
                     bool unanswered, OnFound<nlohmann::json> onFound) {
  nlohmann::json where{{"parentReceiverID", parentId},
                       {"MDate", {{"$gte", windowStart}}},
                       {"parentSenderID", kOfficeId}};
  if (!unanswered) {
    where["read"] = false;
  } else {
    where["answered"] = false;
    where["signatureConfirmation"] = 1;
  }
  queryMessages(rest, kMessageClass, {{"where", std::move(where)}}, std::move(onFound));
}

nlohmann::json bubbleRecord(const NewText& text) {
  nlohmann::json record = {{"text", text.text}, {"dateTime", text.dateTime}};
  const std::pair<const char*, const std::optional<long long>*> ids[] = {
      {"senderID", &text.senderID},
      {"receiverID", &text.receiverID},
      {"parentSenderID", &text.parentSenderID},
      {"parentReceiverID", &text.parentReceiverID},
      {"pid", &text.pid}};
  for (const auto& [field, id] : ids) {
    if (*id) record[field] = **id;
  }
  return record;
}

nlohmann::json toJson(const NewText& text) {
  nlohmann::json record = bubbleRecord(text);
  record["senderName"] = text.senderName;
  record["MDate"] = text.MDate;
  record["read"] = false;
  record["onUpdate"] = text.onUpdate;
  return record;
}

void queryStoredText(RestClient& rest, const NewText& text,
                     const std::vector<std::string>& knownIds, OnFound<nlohmann::json> onFound) {
  nlohmann::json where = bubbleRecord(text);
  where.erase("pid");
  where["MDate"] = text.MDate;
  where["objectId"] = {{"$nin", knownIds}};
  queryMessages(rest, kMessageClass, {{"where", std::move(where)}, {"limit", 1}},
                std::move(onFound));
}

void createCopy(RestClient& rest, const NewText& text) {
  rest.createObject(kCopyClass, toJson(text), [](const ParseResponse&) {});
}

void updateMessage(RestClient& rest, const std::string& objectId, const nlohmann::json& fields) {
  rest.updateObject(kMessageClass, objectId, fields, {});
}

BatchRequest markRead(const std::string& objectId, double currentUpdate) {
  return RestClient::batchedUpdate(kMessageClass, objectId,
                                   {{"read", true}, {"onUpdate", currentUpdate}}, {});
}

}  // namespace qmv::backend::message
