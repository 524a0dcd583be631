/*
 * Settles a run by comparing what the senders' apps reported with what the backend stored and what
 * the phones heard. Stored messages are matched to texts by their wording, pushes by the pair of
 * phone and alert. The tally goes over the texts twice: once to judge storage and receiver, once
 * to work out how many pushes each phone may have heard.
 */
#include "ledger.h"

#include <algorithm>
#include <unordered_map>

#include "backend/message_record.h"
#include "core/record_fields.h"

namespace qmv::load {

namespace {

// Equal alerts on one phone share a key, so two texts from the same sender count as 2, not as two
// entries.
std::map<std::pair<std::size_t, std::string>, std::size_t> heardCounts(
    const std::vector<HeardPush>& heard) {
  std::map<std::pair<std::size_t, std::string>, std::size_t> counts;
  for (const HeardPush& push : heard) ++counts[{push.phone, push.alert}];
  return counts;
}

constexpr std::size_t kNotesKept = 12;

void note(Tally& t, std::string line) {
  if (t.notes.size() < kNotesKept) t.notes.push_back(std::move(line));
}

// An absent or null receiverID means that the receiver stands in parentReceiverID.
long long receiverOf(const nlohmann::json& message) {
  const bool direct = message.contains("receiverID") && !message["receiverID"].is_null();
  return core::readId(message, direct ? "receiverID" : "parentReceiverID");
}

}  // namespace

std::string newTextAlert(const std::string& senderName) {
  return senderName + " sent you a message";
}

std::size_t Ledger::pushesExpected() const {
  std::size_t total = 0;
  for (const auto& [key, count] : expected_) total += count;
  return total;
}

// Each key is capped at its expected count: 2 expected and 5 heard adds 2, so extra pushes cannot
// make up for a push missing elsewhere.
std::size_t Ledger::pushesHeardAsExpected() const {
  const auto heard = heardCounts(heard_);
  std::size_t delivered = 0;
  for (const auto& [key, count] : expected_) {
    const auto found = heard.find(key);
    if (found != heard.end()) delivered += std::min(count, found->second);
  }
  return delivered;
}

Tally Ledger::tally(const StoredMessages& stored) const {
  // The pointers lead into the caller's stored messages, which must stay unchanged while this map
  // is used.
  std::unordered_map<std::string, std::vector<const nlohmann::json*>> byText;
  for (const nlohmann::json& message : stored) {
    byText[core::readText(message, "text")].push_back(&message);
  }

  Tally t;
  t.sent = texts_.size();
  for (const SentText& sent : texts_) {
    const auto found = byText.find(sent.text);
    const std::size_t copies = found == byText.end() ? 0 : found->second.size();
    if (!sent.answeredAt) {
      ++t.stillSending;
    } else if (sent.reportedStored) {
      ++t.reportedStored;
      if (copies == 0) ++t.lost;
      if (sent.resent == 0) {
        // Pressed at 5000, answered at 5300 after 200 ms in the queue gives 500 ms.
        t.latenciesMs.push_back(
            static_cast<double>(*sent.answeredAt - sent.pressedAt + sent.queuedMs));
      }
    } else {
      ++t.reportedNotStored;
      if (copies > 0) ++t.storedUnreported;
    }
    const bool lost = sent.answeredAt && sent.reportedStored && copies == 0;
    const bool storedUnreported = sent.answeredAt && !sent.reportedStored && copies > 0;
    // Three copies of one text add 2 to duplicated but a single fault to its step; each copy with
    // a wrong sender or receiver adds a further fault below.
    if (lost || storedUnreported || copies > 1) ++t.faultsByStep[sent.step];
    if (copies > 1) t.duplicated += copies - 1;
    if (copies == 0) continue;
    for (const nlohmann::json* message : found->second) {
      if (backend::message::read(*message).conversationSender() != sent.senderId ||
          receiverOf(*message) != sent.receiverId) {
        ++t.misdelivered;
        ++t.faultsByStep[sent.step];
      }
    }
  }

  // A push heard on a phone more often than the backend holds texts to that phone's person from
  // the one it names (or signatures of theirs) went to the wrong phone.
  std::map<std::pair<std::size_t, std::string>, std::size_t> explained = expected_;
  for (const SentText& sent : texts_) {
    const auto found = byText.find(sent.text);
    const std::size_t copies = found == byText.end() ? 0 : found->second.size();
    // Any stored text may have been pushed: also one whose answer came after the app stopped
    // showing its state, or to a phone that signed in just then.
    const std::size_t counted = sent.pushExpected ? 1 : 0;
    // The expected push is already in the map, so only further copies are added: 2 stored with one
    // expected allows 1 more.
    if (copies > counted) {
      explained[{sent.receiverPhone, newTextAlert(sent.senderName)}] += copies - counted;
    }
  }
  t.pushesExpected = pushesExpected();
  t.pushesDelivered = pushesHeardAsExpected();
  for (const auto& [key, count] : heardCounts(heard_)) {
    const auto known = explained.find(key);
    const std::size_t allowed = known == explained.end() ? 0 : known->second;
    if (count > allowed) {
      t.misdelivered += count - allowed;
      note(t, "heard on phone " + std::to_string(key.first + 1) +
                  " with nothing to explain it: " + key.second);
    }
  }
  // These notes come after those on unexplained pushes and share their limit, so they fill only
  // the places left.
  const auto heard = heardCounts(heard_);
  for (const auto& [key, count] : expected_) {
    const auto found = heard.find(key);
    if (found == heard.end() || found->second < count) {
      note(t, "not heard on phone " + std::to_string(key.first + 1) + ": " + key.second);
    }
  }
  return t;
}

}  // namespace qmv::load
