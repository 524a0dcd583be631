#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace qmv::load {

// The alert of the push that tells of a new text.
std::string newTextAlert(const std::string& senderName);

// One text a phone of the load sent, as the sender's app reported it.
struct SentText {
  std::string text;
  long long senderId = 0;
  long long receiverId = 0;
  std::string senderName;     // the sign-in name that the partner's push names
  std::size_t receiverPhone;  // the phone on which the receiver is signed in
  std::int64_t pressedAt = 0;
  // When the app showed its answer: delivered (stored) or not delivered. Empty while it still
  // shows "sending".
  std::optional<std::int64_t> answeredAt;
  bool reportedStored = false;
  // Times it was sent again by a tap on its row after it did not go out.
  int resent = 0;
  // Its receiver's phone was listening when the app reported it stored, so it should hear of it.
  bool pushExpected = false;
  // In a capacity run: the step of rising rate it arrived in, and how long it waited for a free
  // phone before the person began, which its latency includes.
  int step = -1;
  std::int64_t queuedMs = 0;
};

struct HeardPush {
  std::size_t phone;
  std::string alert;
};

// What the backend holds of the run's texts: each stored `Message` with its text.
using StoredMessages = std::vector<nlohmann::json>;

// The figures of a run, counted by checking every text sent against what the backend stored and
// what each phone heard.
struct Tally {
  std::size_t sent = 0;
  std::size_t reportedStored = 0;
  std::size_t reportedNotStored = 0;
  std::size_t stillSending = 0;
  std::size_t lost = 0;              // reported stored, not stored
  std::size_t duplicated = 0;        // stored more than once
  std::size_t misdelivered = 0;      // stored for someone else, or a push heard by the wrong phone
  std::size_t storedUnreported = 0;  // the user was told it did not go out, yet it is stored
  std::size_t pushesExpected = 0;
  std::size_t pushesDelivered = 0;
  // Arrival to the app's answer (the wait for a free phone, then press to answer), of the texts
  // reported stored at their first sending.
  std::vector<double> latenciesMs;
  // Per step of a capacity run: its texts lost, duplicated, misdelivered or stored though shown
  // not delivered.
  std::map<int, std::size_t> faultsByStep;
  // The first pushes missed and misdelivered, for a person to look into.
  std::vector<std::string> notes;
};

class Ledger {
 public:
  std::size_t addText(SentText text) {
    texts_.push_back(std::move(text));
    return texts_.size() - 1;
  }
  SentText& text(std::size_t index) { return texts_.at(index); }
  const std::vector<SentText>& texts() const { return texts_; }

  void heard(std::size_t phone, std::string alert) { heard_.push_back({phone, std::move(alert)}); }
  const std::vector<HeardPush>& heardPushes() const { return heard_; }

  // A parent pressed OK on a signature; whether it was stored the backend tells at the end.
  void signedOn(std::size_t phone) { signers_.push_back(phone); }
  const std::vector<std::size_t>& signers() const { return signers_; }

  // A push that some phone should hear: one per stored text and per signature.
  void expectPush(std::size_t phone, std::string alert) { ++expected_[{phone, std::move(alert)}]; }
  std::size_t pushesExpected() const;
  std::size_t pushesHeardAsExpected() const;

  Tally tally(const StoredMessages& stored) const;

 private:
  std::vector<SentText> texts_;
  std::vector<HeardPush> heard_;
  std::vector<std::size_t> signers_;
  std::map<std::pair<std::size_t, std::string>, std::size_t> expected_;
};

}  // namespace qmv::load
