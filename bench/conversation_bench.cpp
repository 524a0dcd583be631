// Opening a conversation of 1,000 messages, from the screen's change to its first frame (answer
// decoded, filtered, sorted, the rows inserted, the frame painted as the window paints it), and
// the same for 5,000 messages, which tells whether the first frame pays for every message; the
// opening of 1,000 at the largest text size, whose rows are the highest and lay out the most; and
// the cost of one frame while scrolling through the conversation of 1,000. Times are the thread's
// own, so that a busy machine does not move them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/scene_params.h"
#include "bench_qt.h"
#include "core/identity.h"
#include "engine/file_keychain.h"
#include "engine/http.h"
#include "engine/qt/headless_platform.h"
#include "engine/table_view.h"
#include "goals.h"
#include "phone_frame.h"
#include "scenes/bubble_messages/bubble_messages_scene.h"

namespace qmv::bench {
namespace {

using nlohmann::json;

constexpr long long kParent = 501;
constexpr long long kTherapist = 12;

std::string messageText(int i) {
  static const char* const kWords[] = {"Sofía", "practised", "her",   "words", "today", "and",
                                       "we",    "will",      "see",   "you",   "on",    "Thursday",
                                       "at",    "four;",     "thank", "you!"};
  std::string text;
  const int words = 3 + (i * 7) % 40;
  for (int w = 0; w < words; ++w) {
    if (w) text += ' ';
    text += kWords[(i + w * 3) % 16];
  }
  return text;
}

json conversationPage(int messages) {
  json results = json::array();
  for (int i = 0; i < messages; ++i) {
    const bool fromTherapist = i % 2 == 0;
    char createdAt[40];
    // Out of order, as the backend may hand them over.
    const int n = (i * 617) % messages;
    std::snprintf(createdAt, sizeof createdAt, "2023-11-%02dT%02d:%02d:%02d.000Z",
                  1 + n * 28 / messages, (n / 60) % 24, n % 60, (n / 1440) % 60);
    results.push_back({{"objectId", "m" + std::to_string(i)},
                       {"createdAt", createdAt},
                       {"parentSenderID", fromTherapist ? kTherapist : kParent},
                       {"parentReceiverID", fromTherapist ? kParent : kTherapist},
                       {"text", messageText(i)},
                       {"senderName", fromTherapist ? "lucia" : "ana.pena"},
                       {"dateTime", "11/14/23, 9:07 AM"},
                       {"MDate", "2023-11-14"},
                       {"read", true}});
  }
  return {{"results", results}};
}

// The backend of the benchmark: the conversation's first query gets all its messages, every
// other request an empty answer, each on the loop's next turn as a real answer comes.
class AnsweringHttp : public engine::Http {
 public:
  AnsweringHttp(engine::Loop& loop, int messages)
      : loop_(loop), page_(conversationPage(messages).dump()) {}

  engine::RequestId send(engine::HttpRequest request, OnEvent onEvent) override {
    const engine::RequestId id = next_++;
    const bool conversation = request.url.find("/classes/Message?") != std::string::npos;
    std::string body = R"({"results":[]})";
    if (conversation && answerPage_) {
      body = page_;
      answerPage_ = false;
    }
    // The body handed over as a transport hands over the bytes it received: once, not copied.
    loop_.after(0, [id, body = std::move(body), onEvent = std::move(onEvent)]() mutable {
      engine::HttpEvent event;
      event.id = id;
      event.status = 200;
      event.body = std::move(body);
      onEvent(event);
    });
    return id;
  }
  void cancel(engine::RequestId) override {}
  void answerNextConversationWithPage() { answerPage_ = true; }

 private:
  engine::Loop& loop_;
  std::string page_;
  engine::RequestId next_ = 1;
  bool answerPage_ = false;
};

struct ConversationPhone {
  explicit ConversationPhone(int messages, int textSize = engine::kPlainTextSize)
      : folder(std::filesystem::temp_directory_path() /
               ("qmv-conversation-bench-" + std::to_string(messages) + "-" +
                std::to_string(textSize))),
        platform(sourceDir() + "/assets", "iphone"),
        http(platform.manualLoop(), messages),
        keychain(folder / "keychain.json") {
    std::filesystem::create_directories(folder / "documents");
    std::filesystem::create_directories(folder / "tmp");
    core::Settings settings;
    settings.backend.url = "https://bench.test/1/";
    app = std::make_unique<app::App>(
        platform, http, keychain,
        engine::Device{"ios", "bench", core::kAppName, folder / "documents", folder / "tmp"},
        settings);
    app->currentUpdate = core::kCurrentUpdate;
    auto profile = app->profiles().loadGameData();
    profile.update({{"username", "ana.pena"},
                    {"parentID", kParent},
                    {"pids", {1001}},
                    {"langPreference", "english"}});
    app->profiles().saveGameData(profile);
    app->textSize().set(textSize);
    platform.scenes().registerScene(
        "BubbleMessages", [this] { return std::make_unique<scenes::BubbleMessagesScene>(*app); });
    platform.scenes().registerScene("Messages", [] { return std::make_unique<engine::Scene>(); });
  }
  ~ConversationPhone() {
    app.reset();
    std::filesystem::remove_all(folder);
  }

  scenes::BubbleMessagesScene& scene() {
    return *static_cast<scenes::BubbleMessagesScene*>(
        platform.scenes().loadedScene("BubbleMessages"));
  }

  void open() {
    http.answerNextConversationWithPage();
    platform.scenes().gotoScene(
        "BubbleMessages",
        {engine::SceneEffect::None, 0,
         app::BubbleMessagesParams{.viewID = kTherapist, .viewType = "therapist"}});
    while (scene().isLoading()) platform.manualLoop().runDue();
  }
  void leave() { platform.scenes().gotoScene("Messages", {engine::SceneEffect::None, 0}); }

  void paintFrame() { frame.paint(platform.graphics()); }

  std::filesystem::path folder;
  engine::HeadlessPlatform platform;
  AnsweringHttp http;
  engine::FileKeychain keychain;
  std::unique_ptr<app::App> app;
  PhoneFrame frame{platform.stage()};
};

const Goal kOpenConversation{"conversation of 1000 opened, first frame", "ms",
                             "<= 8.3 ms (a frame at 120 Hz)"};
const Goal kOpenLargeText{"conversation of 1000 at 200 % text, first frame", "ms",
                          "<= 8.3 ms (a frame at 120 Hz)"};
const Goal kOpenGrowth{"conversation of 5000 / 1000 opened, first frame", "ratio",
                       "<= 1.2 (the first frame does not pay for every message)"};
const Goal kScrollFrame{"conversation of 1000 scrolling, one frame", "ms",
                        "<= 16.7 ms (60 frames a second)"};
const Goal kSlowestScrollFrame{"conversation of 1000 scrolling, slowest frame", "ms", "<= 33 ms"};

// The thread's milliseconds from the change to the conversation to its first frame painted.
double openToFirstFrame(ConversationPhone& phone) {
  const double opened = threadMs();
  phone.open();
  phone.paintFrame();
  const double ms = threadMs() - opened;
  phone.leave();
  return ms;
}

void BM_OpenConversationOf1000And5000(benchmark::State& state) {
  useOffscreenQt();
  ConversationPhone thousand(1000);
  ConversationPhone fiveThousand(5000);
  // The first opening also builds the screen and reads its pictures.
  openToFirstFrame(thousand);
  openToFirstFrame(fiveThousand);
  std::vector<double> thousands;
  std::vector<double> ratios;
  for (auto _ : state) {
    const double small = openToFirstFrame(thousand);
    const double large = openToFirstFrame(fiveThousand);
    state.SetIterationTime((small + large) / 1000);
    thousands.push_back(small);
    ratios.push_back(large / small);
  }
  state.counters["median_1000_ms"] = medianOf(thousands);
  kOpenConversation.report(medianOf(thousands));
  kOpenGrowth.report(medianOf(ratios));
}
// An opening is a few milliseconds, and can meet a busy moment of a shared machine: the median of
// many pairs holds still.
BENCHMARK(BM_OpenConversationOf1000And5000)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

void BM_OpenConversationOf1000At200PercentText(benchmark::State& state) {
  useOffscreenQt();
  ConversationPhone phone(1000, 200);
  openToFirstFrame(phone);  // builds the screen and reads its pictures
  std::vector<double> times;
  for (auto _ : state) {
    const double ms = openToFirstFrame(phone);
    state.SetIterationTime(ms / 1000);
    times.push_back(ms);
  }
  kOpenLargeText.report(medianOf(times));
}
BENCHMARK(BM_OpenConversationOf1000At200PercentText)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

void BM_ScrollFrameOfConversationOf1000(benchmark::State& state) {
  useOffscreenQt();
  ConversationPhone phone(1000);
  phone.open();
  engine::TableView& table = *phone.scene().table();
  // A brisk flick: 40 points a frame, from the end of the conversation upwards and back.
  double offset = table.maxScrollOffset();
  double step = -40;
  double spent = 0;
  double slowest = 0;
  for (auto _ : state) {
    const double start = threadMs();
    offset += step;
    if (offset < 0 || offset > table.maxScrollOffset()) {
      step = -step;
      offset += 2 * step;
    }
    table.scrollTo(offset);
    phone.paintFrame();
    const double ms = threadMs() - start;
    state.SetIterationTime(ms / 1000);
    spent += ms;
    slowest = std::max(slowest, ms);
  }
  kScrollFrame.report(spent / static_cast<double>(state.iterations()));
  kSlowestScrollFrame.report(slowest);
}
BENCHMARK(BM_ScrollFrameOfConversationOf1000)
    ->UseManualTime()
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmv::bench
