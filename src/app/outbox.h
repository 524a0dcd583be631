#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/outbox_store.h"
#include "backend/records/status_update.h"
#include "engine/lifetime.h"
#include "engine/loop.h"
#include "engine/subscription.h"

namespace qmv::backend {
class RestClient;
struct ParseResponse;
}  // namespace qmv::backend
namespace qmv::core {
class ProfileStore;
}

namespace qmv::app {

class Lifecycle;

// The texts written on this phone that the backend has not taken yet, kept in a file so that they
// outlive the app and the phone being switched off. They go out one at a time in the order
// written, each once: its `Message`, then its copy, push and transcript. One the backend could not
// be reached for waits and goes again on its own: on a return to the foreground, on a push, when
// another text is written, and after a pause that doubles up to kMaxPauseMs. One the backend
// refused leaves the outbox: it would be refused again, and its screen offers to send it anew.
class Outbox {
 public:
  static constexpr std::int64_t kFirstPauseMs = 2'000;
  static constexpr std::int64_t kMaxPauseMs = 60'000;

  enum class Fate { Waiting, Sending, Stored, Refused };
  struct Report {
    std::string id;
    Fate fate = Fate::Waiting;
    std::string objectId;  // of the stored `Message`, when it is stored
  };

  Outbox(engine::Loop& loop, backend::RestClient& rest, Lifecycle& lifecycle,
         core::ProfileStore& profiles, const std::filesystem::path& documentsDir,
         const double& currentUpdate);

  // Keeps the text, the file first, and sends it in its turn. Answers its id.
  std::string add(OutboxText text);
  // How a text still in the outbox fares; none once it has left it.
  std::optional<Fate> fateOf(const std::string& id) const;
  const std::vector<OutboxText>& waiting() const { return contents_.waiting; }
  // Hears each text's fate change, for as long as the subscription is kept.
  engine::Subscription onReport(std::function<void(const Report&)> listener);
  // Sends the first waiting text now, and the pause starts over.
  void sendNow();

 private:
  // The first text of the signed-in person's that waits, if any: another person's texts wait
  // for their own session.
  OutboxText* head();
  void attempt();
  void create(const std::string& id);
  void lookUp(const std::string& id);
  void stored(const std::string& id, const std::string& objectId, bool copied);
  void refused(const std::string& id);
  void unreachable(const std::string& id);
  void retryAfter(std::int64_t ms);
  OutboxText* find(const std::string& id);
  void save();
  void report(const Report& report);

  engine::Loop& loop_;
  backend::RestClient& rest_;
  backend::status_update::TextConvoRecords transcripts_;
  core::ProfileStore& profiles_;
  OutboxStore store_;
  const double& currentUpdate_;
  OutboxContents contents_;
  std::optional<std::string> inFlight_;
  std::optional<engine::TimerId> timer_;
  std::int64_t pauseMs_ = kFirstPauseMs;
  struct Listeners {
    std::uint64_t lastId = 0;
    std::vector<std::pair<std::uint64_t, std::function<void(const Report&)>>> each;
  };
  // Shared with the subscriptions, so a handle that outlives the outbox cancels nothing.
  std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
  engine::Subscription resumes_;
  engine::Subscription pushes_;
  engine::Lifetime lifetime_;
};

}  // namespace qmv::app
