// Pressing OK on the real signature screen of a phone on Qt's event loop, with its worker thread,
// after the shared trace was signed there while a phone's window showed it: the longest the loop
// is held up from the press until the signature's PNG is handed to the upload. A timer ticks on
// the loop every few milliseconds, and the largest gap between two ticks is the longest block;
// the window paints a frame every 16 ms meanwhile, as it does during the slide back to the list.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/app.h"
#include "app/scene_names.h"
#include "app/scene_params.h"
#include "backend/rest_client.h"
#include "core/identity.h"
#include "engine/device_profile.h"
#include "engine/given_location.h"
#include "engine/http.h"
#include "engine/image.h"
#include "engine/keychain.h"
#include "engine/qt/offscreen_platform.h"
#include "goals.h"
#include "phone_frame.h"
#include "scenes/signature/signature_scene.h"
#include "signature_trace.h"

namespace qmv::bench {
namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr std::int64_t kTickMs = 2;
constexpr std::int64_t kFrameMs = 16;
constexpr int kRuns = 3;

const Goal kLongestBlock{"signature OK, longest loop block until the PNG is handed to the upload",
                         "ms", "<= 50 ms"};

// The backend never answers: what counts is the moment the picture's upload is sent.
class UploadWatch : public engine::Http {
 public:
  engine::RequestId send(engine::HttpRequest request, OnEvent) override {
    if (request.url.ends_with(std::string("files/") + scenes::SignatureScene::kImageName)) {
      handedOver = true;
    }
    return ++sent_;
  }
  void cancel(engine::RequestId) override {}
  bool handedOver = false;

 private:
  engine::RequestId sent_ = 0;
};

class NoKeychain : public engine::Keychain {
 public:
  std::optional<std::string> read(const std::string&) override { return std::nullopt; }
  bool write(const std::string&, const std::string&) override { return true; }
  bool remove(const std::string&) override { return true; }
};

class ListScreen : public engine::Scene {};

// One parent's phone on the signature screen, with a patient to sign for.
class SigningPhone {
 public:
  explicit SigningPhone(const std::filesystem::path& dataDir)
      : platform_(sourceDir() + "/assets", *engine::findDeviceProfile("iphone")),
        app_(platform_, http_, keychain_, device(dataDir), settings()) {
    platform_.setLocation(std::make_unique<engine::GivenLocation>(
        platform_.loop(), engine::LocationReport{41.878113, -87.629799, {}, {}}));
    app_.currentUpdate = core::kCurrentUpdate;
    app_.rest().init({{"appId", "bench"}, {"apiKey", "bench"}, {"masterKey", ""}});
    json profile = app_.profiles().loadGameData();
    profile.update({{"parentID", 501}, {"name", "Ana Peña"}, {"pids", {1001}}});
    app_.profiles().saveGameData(profile);
    engine::SceneManager& scenes = platform_.scenes();
    scenes.registerScene(app::scene::kMessages, [] { return std::make_unique<ListScreen>(); });
    scenes.registerScene(app::scene::kSignature,
                         [this] { return std::make_unique<scenes::SignatureScene>(app_); });
    scenes.gotoScene(app::scene::kSignature,
                     {engine::SceneEffect::None, 0, app::SignatureParams{}});
  }

  engine::OffscreenPlatform& platform() { return platform_; }
  UploadWatch& http() { return http_; }
  scenes::SignatureScene& screen() {
    return *static_cast<scenes::SignatureScene*>(
        platform_.scenes().loadedScene(app::scene::kSignature));
  }

 private:
  static engine::Device device(const std::filesystem::path& dataDir) {
    engine::Device phone{"ios", "bench-device", core::kAppName, dataDir / "documents",
                         dataDir / "tmp"};
    std::filesystem::create_directories(phone.documentsDir);
    std::filesystem::create_directories(phone.temporaryDir);
    return phone;
  }
  static core::Settings settings() {
    core::Settings chosen;
    chosen.backend.url = "https://backend.invalid/1/";
    return chosen;
  }

  engine::OffscreenPlatform platform_;
  UploadWatch http_;
  NoKeychain keychain_;
  app::App app_;
};

void tap(engine::Stage& stage, const engine::DisplayObject& object) {
  const engine::Bounds box = object.contentBounds();
  stage.touch(engine::TouchPhase::Began, box.x + box.width / 2, box.y + box.height / 2);
  stage.touch(engine::TouchPhase::Ended, box.x + box.width / 2, box.y + box.height / 2);
}

bool runLoopUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(std::chrono::seconds(20));
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}

// The longest gap between ticks of the loop from the press of OK until the upload is sent, or
// nothing when it is not sent in time.
std::optional<double> longestBlockOfOk(SigningPhone& phone, PhoneFrame& window) {
  engine::Loop& loop = phone.platform().loop();
  engine::Stage& stage = phone.platform().stage();
  double longest = 0;
  auto lastTick = Clock::now();
  engine::TimerId nextTick = 0;
  engine::TimerId nextFrame = 0;
  std::function<void()> tick = [&] {
    const auto now = Clock::now();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(now - lastTick).count());
    lastTick = now;
    nextTick = loop.after(kTickMs, tick);
  };
  std::function<void()> frame = [&] {
    window.paint(phone.platform().graphics());
    nextFrame = loop.after(kFrameMs, frame);
  };
  nextTick = loop.after(0, tick);
  nextFrame = loop.after(0, frame);
  const engine::TimerId press =
      loop.after(kTickMs * 3, [&] { tap(stage, phone.screen().saveButton()); });
  const bool handedOver = runLoopUntil([&] { return phone.http().handedOver; });
  // The timers refer to this function's locals.
  for (const engine::TimerId timer : {nextTick, nextFrame, press}) loop.cancel(timer);
  if (!handedOver) return std::nullopt;
  return longest;
}

void BM_SignatureOk(benchmark::State& state) {
  const SignatureTrace* trace = traceToDraw(state);
  if (!trace) return;
  const auto dataDir = std::filesystem::temp_directory_path() / "qmv_bench_signature_ok";
  std::vector<double> longest;
  for (auto _ : state) {
    SigningPhone phone(dataDir);
    // The screen takes no ink before it knows where the phone is.
    if (!runLoopUntil([&] { return !phone.platform().activity().isOn(); })) {
      state.SkipWithError("the signature screen found no position");
      return;
    }
    engine::Stage& stage = phone.platform().stage();
    PhoneFrame window(stage);
    // The canvas's first child is its white touch area.
    const TracePlacement placement(phone.screen().canvas().group().child(0).contentBounds());
    replayShown(
        *trace,
        [&](engine::TouchPhase touchPhase, double x, double y) {
          const engine::Point at = placement.at(x, y);
          stage.touch(touchPhase, at.x, at.y);
        },
        [&] { window.paint(phone.platform().graphics()); });
    if (!phone.screen().saveButtonShown()) {
      state.SkipWithError("OK is not shown after signing");
      return;
    }
    const auto block = longestBlockOfOk(phone, window);
    if (!block) {
      state.SkipWithError("the signature's upload was not sent within 20 s");
      return;
    }
    longest.push_back(*block);
  }
  state.counters["longest_ms"] =
      longest.empty() ? 0 : *std::max_element(longest.begin(), longest.end());
  // The middle run's: one run that met a busy moment of the machine says little.
  kLongestBlock.report(medianOf(longest));
}
BENCHMARK(BM_SignatureOk)->Iterations(kRuns)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmv::bench
