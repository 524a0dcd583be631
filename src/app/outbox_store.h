#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backend/message_record.h"

namespace qmv::app {

// The day's transcript that goes with a parent's text once the backend has stored it: the lines
// as they stood when the text was written, and who the day's records belong to.
struct TextTranscript {
  std::string text{};
  std::optional<long long> aid{};  // ties the day's records; else the partner does
  long long partnerId = 0;
  long long parentID = 0;
  std::vector<long long> pids{};
};

// A text written on this phone that the backend has not taken yet.
struct OutboxText {
  std::string id{};  // the phone's own name for it, unique among the texts it has written
  backend::message::NewText text{};
  std::string pushChannel{};  // the partner's channel
  std::optional<TextTranscript> transcript{};
  // A creation went out and no answer came back: the backend may hold the text already.
  bool mayBeStored = false;
};

struct OutboxContents {
  std::vector<OutboxText> waiting{};  // in the order written
  // The records of the texts the outbox delivered last, newest last: an equal text of the same
  // minute that one of them stands for is not the one a look-up is after.
  std::vector<std::string> deliveredIds{};
  // The number the next text's id is made of.
  long long nextNumber = 1;
};

// The outbox's file, "outbox.json" beside the profile. Each save replaces the whole file at once,
// so that a phone switched off in the middle finds the last complete outbox.
class OutboxStore {
 public:
  static constexpr std::size_t kKeptDeliveredIds = 20;

  explicit OutboxStore(const std::filesystem::path& documentsDir);

  // A missing or unreadable file is an empty outbox; a text the file holds in part is left out.
  OutboxContents load() const;
  // False when the file could not be written (a full disk): the old one stays.
  bool save(const OutboxContents& contents) const;

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

}  // namespace qmv::app
