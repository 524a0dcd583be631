// The signature image at the full pixel size of the tall iOS profile (960 x 2079): the trace drawn
// on the signature screen's canvas and rendered to PNG, beside a plain PNG encode of an image of
// the same size, measured in the same run.
#include <benchmark/benchmark.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <memory>

#include "bench_qt.h"
#include "drawing/drawing_canvas.h"
#include "engine/qt/headless_platform.h"
#include "goals.h"
#include "signature_trace.h"

namespace qmv::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The signature screen's canvas: 0.8625 of the screen's width, 26/45 of that high, centred.
constexpr double kCanvasShare = 0.8625;
constexpr double kCanvasAspect = 26.0 / 45.0;

struct NoHost : drawing::DrawingHost {
  void drawingBegan() override {}
  void setSaveButton() override {}
  nlohmann::json returnLoc() const override { return nlohmann::json::object(); }
};

std::filesystem::path outputDir() {
  const auto dir = std::filesystem::temp_directory_path() / "qmv_bench_signature";
  std::filesystem::create_directories(dir);
  return dir;
}

// The trace, scaled into the canvas, signed once on an iPhone.
struct SignedPhone {
  explicit SignedPhone(const SignatureTrace& trace) : phone(sourceDir() + "/assets", "iphone") {
    engine::Stage& stage = phone.stage();
    const double width = stage.contentWidth() * kCanvasShare;
    const double height = width * kCanvasAspect;
    const double centreX = stage.contentWidth() / 2;
    const double centreY = stage.contentHeight() / 2;
    canvas = std::make_unique<drawing::DrawingCanvas>(
        stage.root(), drawing::DrawingOptions{engine::colors::black, width, height}, host);
    canvas->group().setPosition(centreX, centreY);
    const double scale = width / kTraceWidth;
    const double left = centreX - width / 2;
    const double top = centreY - kTraceHeight * scale / 2;
    replay(trace, [&](engine::TouchPhase phase, double x, double y) {
      stage.touch(phase, left + x * scale, top + y * scale);
    });
  }

  NoHost host;
  engine::HeadlessPlatform phone;
  std::unique_ptr<drawing::DrawingCanvas> canvas;
};

double exportMs = 0;
double plainMs = 0;

void reportRatio() {
  if (exportMs > 0 && plainMs > 0) {
    reportGoal("signature PNG export / plain PNG encode at 960x2079", exportMs / plainMs, "ratio",
               "< 3");
  }
}

void BM_SignatureExportPng(benchmark::State& state) {
  std::string error;
  const SignatureTrace& trace = signatureTrace(error);
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  useOffscreenQt();
  static SignedPhone signedPhone(trace);
  const auto path = outputDir() / "saveBtn.png";
  double spent = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!signedPhone.canvas->renderStrokesToPng(path)) {
      state.SkipWithError("the signature could not be written");
      return;
    }
    spent += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  exportMs = spent / static_cast<double>(state.iterations());
  reportGoal("signature PNG export at 960x2079", exportMs, "ms", "< 3 x the plain encode");
  reportRatio();
}
BENCHMARK(BM_SignatureExportPng)->Unit(benchmark::kMillisecond);

void BM_PlainPngEncode(benchmark::State& state) {
  QImage image(960, 2079, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const QString path = QString::fromStdString((outputDir() / "plain.png").string());
  double spent = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!image.save(path, "PNG")) {
      state.SkipWithError("the plain image could not be written");
      return;
    }
    spent += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  plainMs = spent / static_cast<double>(state.iterations());
  reportGoal("plain PNG encode at 960x2079", plainMs, "ms", "the reference of the export");
  reportRatio();
}
BENCHMARK(BM_PlainPngEncode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmv::bench
