// The signature image at the full pixel size of the tall iOS profile (960 x 2079): the trace drawn
// on the signature screen's canvas and rendered to PNG, beside a plain PNG encode of an image of
// the same size, measured in the same run.
#include <benchmark/benchmark.h>

#include <QImage>
#include <chrono>
#include <filesystem>

#include "bench_qt.h"
#include "goals.h"
#include "signature_canvas.h"

namespace qmv::bench {
namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path outputDir() {
  const auto dir = std::filesystem::temp_directory_path() / "qmv_bench_signature";
  std::filesystem::create_directories(dir);
  return dir;
}

// The trace signed once on an iPhone.
struct SignedPhone {
  explicit SignedPhone(const SignatureTrace& trace) {
    replay(trace, [&](engine::TouchPhase phase, double x, double y) { phone.touch(phase, x, y); });
  }
  SignatureCanvas phone;
};

const Goal kExportOverEncode{"signature PNG export / plain PNG encode at 960x2079", "ratio", "< 3"};

double exportMs = 0;
double plainMs = 0;

void reportRatio() {
  if (exportMs > 0 && plainMs > 0) {
    kExportOverEncode.report(exportMs / plainMs);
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
    if (!signedPhone.phone.canvas().renderStrokesToPng(path)) {
      state.SkipWithError("the signature could not be written");
      return;
    }
    spent += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  exportMs = spent / static_cast<double>(state.iterations());
  reportFigure("signature PNG export at 960x2079", exportMs, "ms", "its goal is the ratio");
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
  reportFigure("plain PNG encode at 960x2079", plainMs, "ms", "the reference of the export");
  reportRatio();
}
BENCHMARK(BM_PlainPngEncode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmv::bench
