// A therapist's conversation list of thousands of parents: from the backend's answer to the
// therapist's own record (its `parentIDs`, two places per parent) to the first frame of the list
// painted as the simulator window paints it (its render hints, the whole stage) at the full pixels
// of the tall iOS profile. The same for twice the parents tells whether the cost grows in step:
// builds of the two sizes go in turn, so that each pair meets the same moods of a shared machine,
// and the median of the pairs' ratios counts.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "app/app.h"
#include "app/scene_names.h"
#include "bench_qt.h"
#include "core/identity.h"
#include "engine/file_keychain.h"
#include "engine/http.h"
#include "engine/qt/headless_platform.h"
#include "engine/table_view.h"
#include "goals.h"
#include "phone_frame.h"
#include "scenes/messages/messages_scene.h"

namespace qmv::bench {
namespace {

using nlohmann::json;

constexpr long long kTherapist = 12;
constexpr int kBuilds = 9;

// The answer to the query for the therapist's own record, as Parse Server gives it.
std::string therapistRecordAnswer(int parents) {
  json parentIDs = json::array();
  for (int i = 0; i < parents; ++i) {
    parentIDs.push_back("Parent " + std::to_string(i) + " Familyname");
    parentIDs.push_back(10000 + i);
  }
  json record = {{"objectId", "t12"},
                 {"ID", kTherapist},
                 {"parentIDs", parentIDs},
                 {"createdAt", "2023-01-10T09:00:00.000Z"},
                 {"updatedAt", "2024-03-05T09:07:00.000Z"}};
  return json{{"results", json::array({record})}}.dump();
}

// The list's query for the therapist's own record, `where={"ID":12}` as the URL carries it; the
// update check asks the same class for another record.
const std::string kOwnRecordQuery = "where=%7B%22ID%22%3A" + std::to_string(kTherapist) + "%7D";

// The backend of the benchmark. The therapist's record and the unread messages are held until the
// benchmark hands them over, so that the first frame after the record is the one measured; every
// other request gets an empty answer on the loop's next turn.
class HoldingHttp : public engine::Http {
 public:
  explicit HoldingHttp(engine::Loop& loop) : loop_(loop) {}

  engine::RequestId send(engine::HttpRequest request, OnEvent onEvent) override {
    const engine::RequestId id = next_++;
    if (request.url.find("/classes/TherapistFile?") != std::string::npos &&
        request.url.find(kOwnRecordQuery) != std::string::npos) {
      therapistRecord_ = Held{id, std::move(onEvent)};
    } else if (request.url.find("/classes/Message?") != std::string::npos) {
      unread_.push_back({id, std::move(onEvent)});
    } else {
      loop_.after(0, [id, onEvent = std::move(onEvent)] { onEvent(answer(id, kNoResults)); });
    }
    return id;
  }
  void cancel(engine::RequestId) override {}

  bool holdsTherapistRecord() const { return therapistRecord_.has_value(); }
  void answerTherapistRecord(const std::string& body) {
    const Held held = std::move(*therapistRecord_);
    therapistRecord_.reset();
    held.onEvent(answer(held.id, body));
  }
  void answerUnread() {
    auto held = std::move(unread_);
    unread_.clear();
    for (const Held& request : held) request.onEvent(answer(request.id, kNoResults));
  }

 private:
  static constexpr const char* kNoResults = R"({"results":[]})";
  static engine::HttpEvent answer(engine::RequestId id, const std::string& body) {
    engine::HttpEvent event;
    event.id = id;
    event.status = 200;
    event.body = body;
    return event;
  }

  struct Held {
    engine::RequestId id;
    OnEvent onEvent;
  };

  engine::Loop& loop_;
  std::optional<Held> therapistRecord_;
  std::vector<Held> unread_;
  engine::RequestId next_ = 1;
};

class TherapistPhone {
 public:
  explicit TherapistPhone(int parents)
      : folder_(std::filesystem::temp_directory_path() /
                ("qmv-list-bench-" + std::to_string(parents))),
        platform_(sourceDir() + "/assets", "iphone"),
        http_(platform_.manualLoop()),
        keychain_(folder_ / "keychain.json") {
    std::filesystem::create_directories(folder_ / "documents");
    std::filesystem::create_directories(folder_ / "tmp");
    core::Settings settings;
    settings.backend.url = "https://bench.test/1/";
    settings.staffName = "Maria Quintero";
    app_ = std::make_unique<app::App>(
        platform_, http_, keychain_,
        engine::Device{"ios", "bench", core::kAppName, folder_ / "documents", folder_ / "tmp"},
        settings);
    app_->currentUpdate = core::kCurrentUpdate;
    app_->lifecycle().calledCheckBroadcastMsgs = true;
    auto profile = app_->profiles().loadGameData();
    profile.update({{"username", "lucia"},
                    {"therapistID", kTherapist},
                    {"name", "Lucía Ramírez"},
                    {"langPreference", "english"},
                    // The apps promotion would cover the list.
                    {"lastAdShownDate", platform_.manualLoop().now() / 1000}});
    app_->profiles().saveGameData(profile);
    auto& scenes = platform_.scenes();
    scenes.registerScene(app::scene::kMessages,
                         [this] { return std::make_unique<scenes::MessagesScene>(*app_); });
    scenes.registerScene("elsewhere", [] { return std::make_unique<engine::Scene>(); });
    frame_ = std::make_unique<PhoneFrame>(platform_.stage());
  }
  ~TherapistPhone() {
    app_.reset();
    std::filesystem::remove_all(folder_);
  }

  // The list screen made anew, as at the first sign-in of a run, waiting for the therapist's
  // record; the screen's other requests have had their answers.
  bool openList() {
    auto& scenes = platform_.scenes();
    scenes.gotoScene("elsewhere", {engine::SceneEffect::None, 0});
    http_.answerUnread();
    scenes.removeScene(app::scene::kMessages);
    scenes.gotoScene(app::scene::kMessages, {engine::SceneEffect::None, 0});
    platform_.manualLoop().runDue();
    return http_.holdsTherapistRecord();
  }

  // Milliseconds from the record's answer to its list's first frame.
  double answerToFirstFrame(const std::string& answer) {
    const double start = threadMs();
    http_.answerTherapistRecord(answer);
    platform_.manualLoop().runDue();
    frame_->paint(platform_.graphics());
    return threadMs() - start;
  }

  // The list holds a row per parent below its header, and the frame showed the first of them.
  bool showsParents(int parents) {
    auto* list =
        dynamic_cast<scenes::MessagesScene*>(platform_.scenes().loadedScene(app::scene::kMessages));
    const engine::TableView* table = list ? list->table() : nullptr;
    return table && table->numRows() == static_cast<std::size_t>(parents) + 1 &&
           table->rowGroup(1) != nullptr;
  }

 private:
  std::filesystem::path folder_;
  engine::HeadlessPlatform platform_;
  HoldingHttp http_;
  engine::FileKeychain keychain_;
  std::unique_ptr<app::App> app_;
  std::unique_ptr<PhoneFrame> frame_;
};

const Goal kFiveThousand{"list of 5,000 parents, backend answer to first frame", "ms", "<= 30 ms"};
const Goal kTenThousand{"list of 10,000 parents, backend answer to first frame", "ms",
                        "<= 8.3 ms (a frame at 120 Hz)"};
const Goal kLinear{"list of 10,000 / 5,000 parents, answer to first frame", "ratio",
                   "<= 2.2 (linear)"};

// Milliseconds from the answer to the first frame of one build of the list; nothing, after the
// benchmark is told, when the build went wrong.
std::optional<double> build(TherapistPhone& phone, const std::string& answer, int parents,
                            benchmark::State& state) {
  if (!phone.openList()) {
    state.SkipWithError("the list asked for no therapist record");
    return std::nullopt;
  }
  const double ms = phone.answerToFirstFrame(answer);
  if (!phone.showsParents(parents)) {
    state.SkipWithError("the list does not show a row per parent below its header");
    return std::nullopt;
  }
  return ms;
}

void BM_TherapistListAnswerToFirstFrame(benchmark::State& state) {
  useOffscreenQt();
  TherapistPhone five(5000);
  TherapistPhone ten(10000);
  const std::string fiveAnswer = therapistRecordAnswer(5000);
  const std::string tenAnswer = therapistRecordAnswer(10000);
  std::vector<double> fives;
  std::vector<double> tens;
  std::vector<double> ratios;
  for (auto _ : state) {
    const auto fiveMs = build(five, fiveAnswer, 5000, state);
    if (!fiveMs) return;
    const auto tenMs = build(ten, tenAnswer, 10000, state);
    if (!tenMs) return;
    state.SetIterationTime((*fiveMs + *tenMs) / 1000);
    fives.push_back(*fiveMs);
    tens.push_back(*tenMs);
    ratios.push_back(*tenMs / *fiveMs);
  }
  state.counters["median_5000_ms"] = medianOf(fives);
  state.counters["median_10000_ms"] = medianOf(tens);
  kFiveThousand.report(medianOf(fives));
  kTenThousand.report(medianOf(tens));
  kLinear.report(medianOf(ratios));
}
BENCHMARK(BM_TherapistListAnswerToFirstFrame)
    ->UseManualTime()
    ->Iterations(kBuilds)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmv::bench
