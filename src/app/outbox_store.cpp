/*
 * Keeps the outbox on disk as one JSON object holding the waiting texts, the delivered ids and the
 * next number. save() turns each text into a record through toJson() and load() reads it back
 * through readEntry(), so a field added to one needs its twin under the same name in the other. An
 * entry that lacks what it needs is dropped while the others stay.
 */
#include "app/outbox_store.h"

#include <nlohmann/json.hpp>

#include "core/record_fields.h"
#include "engine/files.h"
#include "engine/log.h"

namespace qmv::app {

namespace {

using nlohmann::json;

// An absent id leaves its field out instead of writing null, and optionalId() reads the missing
// field back as absent.
void putId(json& record, const char* field, const std::optional<long long>& id) {
  if (id) record[field] = *id;
}

std::optional<long long> optionalId(const json& record, const char* field) {
  if (!record.contains(field)) return std::nullopt;
  const long long id = core::readId(record, field);
  // An id of 0 counts as none: a stored 42 comes back as 42, while 0 and a missing field both give
  // an empty optional.
  return id != 0 ? std::optional<long long>(id) : std::nullopt;
}

json toJson(const OutboxText& entry) {
  const auto& text = entry.text;
  json message = {{"text", text.text},
                  {"senderName", text.senderName},
                  {"dateTime", text.dateTime},
                  {"MDate", text.MDate},
                  {"onUpdate", text.onUpdate}};
  putId(message, "senderID", text.senderID);
  putId(message, "receiverID", text.receiverID);
  putId(message, "parentSenderID", text.parentSenderID);
  putId(message, "parentReceiverID", text.parentReceiverID);
  putId(message, "pid", text.pid);
  json record = {{"id", entry.id},
                 {"message", std::move(message)},
                 {"pushChannel", entry.pushChannel},
                 {"mayBeStored", entry.mayBeStored}};
  if (const auto& day = entry.transcript) {
    record["transcript"] = {{"text", day->text},
                            {"partnerId", day->partnerId},
                            {"parentID", day->parentID},
                            {"pids", day->pids}};
    putId(record["transcript"], "aid", day->aid);
  }
  return record;
}

std::optional<OutboxText> readEntry(const json& record) {
  if (!record.is_object() || !record.contains("message") || !record["message"].is_object()) {
    return std::nullopt;
  }
  const json& message = record["message"];
  OutboxText entry;
  entry.id = core::readText(record, "id");
  entry.text.text = core::readText(message, "text");
  entry.pushChannel = core::readText(record, "pushChannel");
  // Without these it could be neither sent nor announced.
  if (entry.id.empty() || entry.text.text.empty() || entry.pushChannel.empty()) {
    return std::nullopt;
  }
  entry.text.senderName = core::readText(message, "senderName");
  entry.text.dateTime = core::readText(message, "dateTime");
  entry.text.MDate = core::readText(message, "MDate");
  // The kind is checked first because the JSON library throws when a value that is not a number is
  // read as one; without a number the field keeps its default.
  if (const auto onUpdate = message.find("onUpdate");
      onUpdate != message.end() && onUpdate->is_number()) {
    entry.text.onUpdate = onUpdate->get<double>();
  }
  entry.text.senderID = optionalId(message, "senderID");
  entry.text.receiverID = optionalId(message, "receiverID");
  entry.text.parentSenderID = optionalId(message, "parentSenderID");
  entry.text.parentReceiverID = optionalId(message, "parentReceiverID");
  entry.text.pid = optionalId(message, "pid");
  // Carried over a restart so that Outbox asks the backend for this text before creating it a
  // second time.
  entry.mayBeStored = core::readFlag(record, "mayBeStored");
  if (record.contains("transcript") && record["transcript"].is_object()) {
    const json& day = record["transcript"];
    TextTranscript transcript{.text = core::readText(day, "text"),
                              .aid = optionalId(day, "aid"),
                              .partnerId = core::readId(day, "partnerId"),
                              .parentID = core::readId(day, "parentID"),
                              .pids = {}};
    if (day.contains("pids") && day["pids"].is_array()) {
      for (const json& pid : day["pids"]) transcript.pids.push_back(core::readId(pid));
    }
    entry.transcript = std::move(transcript);
  }
  return entry;
}

}  // namespace

OutboxStore::OutboxStore(const std::filesystem::path& documentsDir)
    : file_(documentsDir / "outbox.json") {}

OutboxContents OutboxStore::load() const {
  OutboxContents contents;
  const auto bytes = engine::readFile(file_);
  // When no bytes come back, as before the first save, the outbox starts empty without a warning.
  if (!bytes) return contents;
  // With exceptions off, broken JSON parses to a discarded value, which is not an object, so the
  // check below catches it together with valid JSON of another shape, such as a bare array.
  const json stored = json::parse(*bytes, nullptr, false);
  if (!stored.is_object()) {
    engine::log::warn("the outbox file could not be read; it starts empty");
    return contents;
  }
  if (stored.contains("waiting") && stored["waiting"].is_array()) {
    for (const json& record : stored["waiting"]) {
      // An unusable entry is skipped and the rest keep their order, which is the order they are
      // sent in.
      if (auto entry = readEntry(record)) contents.waiting.push_back(std::move(*entry));
    }
  }
  if (stored.contains("deliveredIds") && stored["deliveredIds"].is_array()) {
    for (const json& id : stored["deliveredIds"]) {
      if (id.is_string()) contents.deliveredIds.push_back(id.get<std::string>());
    }
  }
  const long long next = core::readId(stored, "nextNumber");
  // Numbering starts at 1 when the number read is 0 or less; a stored 8 makes the next text t8.
  contents.nextNumber = next > 0 ? next : 1;
  return contents;
}

// Writes the whole outbox each time, not just what changed. The replace handler puts a substitute
// character for invalid UTF-8, where the default one would throw and leave the texts unsaved.
bool OutboxStore::save(const OutboxContents& contents) const {
  json waiting = json::array();
  for (const auto& entry : contents.waiting) waiting.push_back(toJson(entry));
  const json stored = {{"waiting", std::move(waiting)},
                       {"deliveredIds", contents.deliveredIds},
                       {"nextNumber", contents.nextNumber}};
  // Texts are the user's own words: readable by the phone's owner only.
  if (engine::writeFileAtomically(
          file_, stored.dump(-1, ' ', false, json::error_handler_t::replace), true)) {
    return true;
  }
  engine::log::warn("the outbox could not be saved; the previous file stays");
  return false;
}

}  // namespace qmv::app
