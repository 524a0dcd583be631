#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/settings.h"
#include "engine/qt/offscreen_platform.h"
#include "engine/subscription.h"
#include "ledger.h"
#include "roster.h"
#include "script.h"
#include "waits.h"

namespace qmv {
class Phone;
}
namespace qmv::scenes {
class BubbleMessagesScene;
class MessagesScene;
}  // namespace qmv::scenes

namespace qmv::load {

// What every phone of a run shares.
struct Run {
  Waits& waits;
  Ledger& ledger;
  const Roster& roster;
  std::string textTag;  // begins every text of the run, so the backend's copies can be found
  std::int64_t endsAt;  // no phone starts anything new after it
  // Per phone: its person is signed in and its list is up, so its installation has their
  // channels and a push to them reaches it.
  std::vector<bool> listening;
  bool signing = true;  // parents sign for their visit too
  // A capacity run: a phone signs in and then waits to be given texts to send (serve), instead
  // of living its day; it texts only partners of its own driver process (Roster::shardOf).
  bool openLoop = false;
  std::size_t shard = 0;
  std::size_t shards = 1;
};

// One phone of the load: a real App on its own platform, folder and push client, used by one
// person of the generated practice as they would use it, tapping and typing on its screens.
class LoadPhone {
 public:
  LoadPhone(Run& run, std::size_t index, const std::filesystem::path& assetDir,
            const std::filesystem::path& dataDir, core::Settings settings);
  ~LoadPhone();
  LoadPhone(const LoadPhone&) = delete;
  LoadPhone& operator=(const LoadPhone&) = delete;

  void start();
  bool done() const { return script_.done(); }
  // Signed in, back in a settled list and doing nothing: it can be given a text to send.
  bool idle();
  // While it waits for a text to send, the person closes what pops up over the list and only
  // informs (a push's "New Message", the language question), as they would while looking at it.
  void tend();
  // The person sends one text to a partner of the list, as soon as they can; the text waited
  // queuedMs for a free phone already. In step `step` of a capacity run.
  void serve(std::int64_t queuedMs, int step);
  bool signedIn() const { return signedIn_; }
  // The steps that did not come to their end within their bound, by name.
  const std::map<std::string, int>& stuck() const { return stuck_; }
  // The alerts this phone was shown and closed, by title.
  const std::map<std::string, int>& alertsSeen() const { return alertsSeen_; }
  bool hasSigned() const { return hasSigned_; }
  bool answered() const { return answered_; }
  const Person& person() const { return run_.roster.people.at(index_); }

 private:
  Script live();
  Script served(std::int64_t queuedMs, int step);
  Script sendText(long long partnerId, std::int64_t queuedMs = 0, int step = -1);
  // The partners of the list whose phones run in this process.
  std::vector<long long> partnersOnList();
  Script closePromotion();
  Script answerConfirmation();
  Script sign();

  Waits::Until until(std::function<bool()> done, std::int64_t boundMs);
  Waits::Until pause(std::int64_t ms) { return run_.waits.pause(this, ms); }
  // Closes the alerts that only inform; the ones that ask are the script's to answer.
  void closeInformingAlerts();
  bool inView(const std::string& scene);
  bool listSettled();
  scenes::MessagesScene& list();
  scenes::BubbleMessagesScene& conversation();
  // Brings the row into view and taps it; false when it is not there.
  bool tapListRow(std::size_t row);
  std::optional<std::size_t> listRow(int type, long long id);
  void tapAt(double x, double y);
  void tap(const engine::DisplayObject& object);
  bool tapBack();
  void markStuck(const std::string& step);

  Run& run_;
  const std::size_t index_;
  std::mt19937 random_;
  engine::OffscreenPlatform platform_;
  std::unique_ptr<qmv::Phone> phone_;
  engine::Subscription listening_;
  Script script_;
  bool signedIn_ = false;
  bool hasSigned_ = false;
  bool answered_ = false;
  std::map<std::string, int> stuck_;
  std::map<std::string, int> alertsSeen_;
};

}  // namespace qmv::load
