/*
 * Works through recipients_ in a chain of callbacks: sendGroupMsg sizes a batch and sets the
 * timer, writeBatch builds its messages and hands them over, and onParentDone starts the next
 * batch after the last parent. batchOpen_ counts the parents still open in the current batch. Each
 * parent must lower it exactly once, or the chain would stall or move on too early.
 */
#include "scenes/messages/group_sending.h"

#include <algorithm>

#include "backend/message_record.h"
#include "engine/loop.h"

namespace qmv::scenes {
namespace {

constexpr std::size_t kBatchSize = 5;
constexpr std::int64_t kBatchDelayMs = 500;

}  // namespace

GroupSending::GroupSending(backend::RestClient& rest, engine::Loop& loop, double currentUpdate,
                           GroupSender sender, std::string text, std::vector<long long> recipients,
                           Hooks hooks)
    : rest_(rest),
      loop_(loop),
      currentUpdate_(currentUpdate),
      sender_(std::move(sender)),
      text_(std::move(text)),
      recipients_(std::move(recipients)),
      hooks_(std::move(hooks)) {}

void GroupSending::start() { sendGroupMsg(1); }

void GroupSending::sendGroupMsg(std::size_t startPos) {
  if (startPos > recipients_.size()) {
    // Set before the hook runs, because the panel's status leaves out finished sendings.
    finished_ = true;
    if (hooks_.onFinished) hooks_.onFinished();
    return;
  }
  // Of 12 recipients the batches start at 1, 6 and 11 with 5, 5 and 2 parents; the next start, 13,
  // is past the end and finishes the sending.
  const std::size_t count = std::min(kBatchSize, recipients_.size() - startPos + 1);
  const std::int64_t startedAt = loop_.now();
  batchOpen_ = count;
  loop_.after(kBatchDelayMs, lifetime_.bind([this, startPos, count, startedAt] {
    writeBatch(startPos, count, startedAt);
  }));
}

void GroupSending::writeBatch(std::size_t startPos, std::size_t count, std::int64_t startedAt) {
  const std::size_t nextPos = startPos + count;
  // startPos counts from 1, so position 6 with i 0 is recipients_[5].
  const auto parentAt = [this, startPos](std::size_t i) { return recipients_[startPos - 1 + i]; };
  std::vector<backend::message::NewText> messages;
  for (std::size_t i = 0; i < count; ++i) {
    messages.push_back(backend::message::writtenAt({.text = text_,
                                                    .parentSenderID = sender_.therapistID,
                                                    .parentReceiverID = parentAt(i),
                                                    .senderName = sender_.username,
                                                    .group = 1},
                                                   startedAt, currentUpdate_));
  }
  backend::message::createMessages(
      rest_, messages,
      lifetime_.bind(
          [this, parentAt, nextPos](std::size_t i, const backend::ParseResponse& stored) {
            (stored.ok() ? reached_ : missed_).push_back(parentAt(i));
            // Called once the parent is in reached_ or missed_, so the hook sees the new done().
            if (hooks_.onProgress) hooks_.onProgress();
            // A stored message is done once its copy is answered; a missed one has no copy.
            if (!stored.ok()) onParentDone(nextPos);
          }),
      lifetime_.bind(
          [this, nextPos](std::size_t, const backend::ParseResponse&) { onParentDone(nextPos); }));
}

void GroupSending::onParentDone(std::size_t nextPos) {
  // The test for 0 comes first, since the unsigned count would wrap round if lowered further.
  if (batchOpen_ == 0 || --batchOpen_ > 0) return;
  sendGroupMsg(nextPos);
}

}  // namespace qmv::scenes
