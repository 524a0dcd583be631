#include "app/outbox.h"

#include <algorithm>

#include "app/lifecycle.h"
#include "app/transcript_record.h"
#include "backend/message_record.h"
#include "backend/push_messages.h"
#include "backend/rest_client.h"
#include "core/profile_store.h"
#include "core/record_fields.h"
#include "engine/events.h"

namespace qmv::app {

namespace message = backend::message;

namespace {

// Parse's codes for a request that lacked a valid session: the session was not open yet, not a
// refusal of the text, which goes once it is.
constexpr long long kSessionMissing = 206;
constexpr long long kInvalidSession = 209;

// A 4xx answer on anything but the session: the backend looked at the text and will not take it.
bool isRefusal(const backend::ParseResponse& answer) {
  if (answer.networkError || answer.httpStatusCode < 400 || answer.httpStatusCode >= 500) {
    return false;
  }
  return answer.code != kSessionMissing && answer.code != kInvalidSession;
}

long long senderOf(const message::NewText& text) {
  return text.parentSenderID.value_or(text.senderID.value_or(0));
}

}  // namespace

Outbox::Outbox(engine::Loop& loop, backend::RestClient& rest, Lifecycle& lifecycle,
               core::ProfileStore& profiles, const std::filesystem::path& documentsDir,
               const double& currentUpdate)
    : loop_(loop),
      rest_(rest),
      transcripts_(rest),
      profiles_(profiles),
      store_(documentsDir),
      currentUpdate_(currentUpdate),
      contents_(store_.load()),
      resumes_(lifecycle.onSystem([this](engine::SystemEvent event) {
        if (event == engine::SystemEvent::Resume) sendNow();
      })),
      pushes_(lifecycle.onNotification([this](const engine::Notification&) { sendNow(); })) {
  // The texts a closed app left: they go as soon as their person's session is open.
  if (!contents_.waiting.empty()) retryAfter(kFirstPauseMs);
}

std::string Outbox::add(OutboxText text) {
  text.id = "t" + std::to_string(contents_.nextNumber++);
  const std::string id = text.id;
  contents_.waiting.push_back(std::move(text));
  save();
  sendNow();
  return id;
}

std::optional<Outbox::Fate> Outbox::fateOf(const std::string& id) const {
  const auto it = std::find_if(contents_.waiting.begin(), contents_.waiting.end(),
                               [&](const OutboxText& entry) { return entry.id == id; });
  if (it == contents_.waiting.end()) return std::nullopt;
  return inFlight_ == id ? Fate::Sending : Fate::Waiting;
}

engine::Subscription Outbox::onReport(std::function<void(const Report&)> listener) {
  const std::uint64_t id = ++listeners_->lastId;
  listeners_->each.emplace_back(id, std::move(listener));
  return engine::Subscription([held = std::weak_ptr<Listeners>(listeners_), id] {
    if (const auto listeners = held.lock()) {
      std::erase_if(listeners->each, [id](const auto& entry) { return entry.first == id; });
    }
  });
}

void Outbox::sendNow() {
  pauseMs_ = kFirstPauseMs;
  if (timer_) loop_.cancel(*std::exchange(timer_, std::nullopt));
  attempt();
}

OutboxText* Outbox::head() {
  const core::ProfileView user = profiles_.view();
  const long long viewer = user.parentID > 0 ? user.parentID : user.therapistID;
  if (viewer <= 0) return nullptr;
  for (auto& entry : contents_.waiting) {
    if (senderOf(entry.text) == viewer) return &entry;
  }
  return nullptr;
}

void Outbox::attempt() {
  if (inFlight_ || contents_.waiting.empty()) return;
  OutboxText* entry = head();
  // Before its person's session is open the backend takes nothing: look again soon, without
  // counting it as a failure.
  if (!entry || !rest_.speaksForUser()) {
    retryAfter(kFirstPauseMs);
    return;
  }
  inFlight_ = entry->id;
  report({entry->id, Fate::Sending, {}});
  if (entry->mayBeStored) {
    lookUp(entry->id);
  } else {
    create(entry->id);
  }
}

void Outbox::create(const std::string& id) {
  OutboxText* entry = find(id);
  if (!entry) {
    inFlight_.reset();
    return;
  }
  // Marked before it goes: an answer lost on the way, or the app closed before it came, leaves
  // the next sending to ask first whether the backend holds it.
  entry->mayBeStored = true;
  save();
  message::createMessage(rest_, entry->text,
                         lifetime_.bind([this, id](const backend::ParseResponse& answer) {
                           if (answer.ok()) {
                             stored(id, core::readText(*answer.response, "objectId"), true);
                           } else if (isRefusal(answer)) {
                             refused(id);
                           } else {
                             unreachable(id);
                           }
                         }));
}

void Outbox::lookUp(const std::string& id) {
  OutboxText* entry = find(id);
  if (!entry) {
    inFlight_.reset();
    return;
  }
  // The minute and the date are in the text, so only its own record, or an equal one of the same
  // minute that the outbox delivered already, matches them.
  message::queryStoredText(rest_, entry->text, contents_.deliveredIds,
                           lifetime_.bind([this, id](backend::Found<message::Message> found) {
                             if (!found.ok) {
                               unreachable(id);
                             } else if (found.records.empty()) {
                               create(id);
                             } else {
                               stored(id, found.records.front().objectId, false);
                             }
                           }));
}

void Outbox::stored(const std::string& id, const std::string& objectId, bool copied) {
  const auto it = std::find_if(contents_.waiting.begin(), contents_.waiting.end(),
                               [&](const OutboxText& entry) { return entry.id == id; });
  if (it == contents_.waiting.end()) return;
  const OutboxText entry = std::move(*it);
  contents_.waiting.erase(it);
  if (!objectId.empty()) contents_.deliveredIds.push_back(objectId);
  if (contents_.deliveredIds.size() > OutboxStore::kKeptDeliveredIds) {
    contents_.deliveredIds.erase(contents_.deliveredIds.begin());
  }
  inFlight_.reset();
  // Out of the file before what announces it goes, so that no later start announces it twice.
  save();
  // The creation's own answer brought the copy along; a text found stored gets it here.
  if (!copied) message::createCopy(rest_, entry.text);
  rest_.sendPush(backend::push::newMessage(entry.pushChannel, entry.text.senderName),
                 [](const backend::ParseResponse&) {});
  if (entry.transcript) {
    saveQVStatusUpdate(transcripts_, *entry.transcript, loop_.now(), currentUpdate_);
  }
  report({id, Fate::Stored, objectId});
  // The backend answers again: what waited behind goes now.
  sendNow();
}

void Outbox::refused(const std::string& id) {
  std::erase_if(contents_.waiting, [&](const OutboxText& entry) { return entry.id == id; });
  inFlight_.reset();
  save();
  report({id, Fate::Refused, {}});
  attempt();
}

void Outbox::unreachable(const std::string& id) {
  inFlight_.reset();
  report({id, Fate::Waiting, {}});
  retryAfter(pauseMs_);
  pauseMs_ = std::min(pauseMs_ * 2, kMaxPauseMs);
}

void Outbox::retryAfter(std::int64_t ms) {
  if (timer_) loop_.cancel(*timer_);
  timer_ = loop_.after(ms, lifetime_.bind([this] {
    timer_.reset();
    attempt();
  }));
}

OutboxText* Outbox::find(const std::string& id) {
  for (auto& entry : contents_.waiting) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

void Outbox::save() { store_.save(contents_); }

void Outbox::report(const Report& report) {
  // A copy: a listener may subscribe or leave while it is called.
  const auto each = listeners_->each;
  for (const auto& [id, listener] : each) listener(report);
}

}  // namespace qmv::app
