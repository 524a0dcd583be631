// The signature image at the full pixel size of the tall iOS profile (960 x 2079): the shared
// trace signed on the signature screen's canvas while a phone's window shows it, then its picture
// drawn and written as OK has it done (the ink taken off the canvas, the job that writes the PNG),
// against a plain PNG encode of an image of the same size written right after it, so that each
// pair meets the same moods of a shared machine; on the thread's own clock.
#include <benchmark/benchmark.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <vector>

#include "goals.h"
#include "phone_frame.h"
#include "signature_canvas.h"

namespace qmv::bench {
namespace {

using Clock = ThreadClock;

constexpr int kRuns = 5;

std::filesystem::path outputDir() {
  const auto dir = std::filesystem::temp_directory_path() / "qmv_bench_signature";
  std::filesystem::create_directories(dir);
  return dir;
}

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The trace signed on a phone whose window paints a frame every fourth sample, so that the ink is
// kept as the phone's screen keeps it.
struct SignedPhone {
  explicit SignedPhone(const SignatureTrace& trace) {
    PhoneFrame window(phone.phone().stage());
    replayShown(
        trace, [&](engine::TouchPhase phase, double x, double y) { phone.touch(phase, x, y); },
        [&] { window.paint(phone.phone().graphics()); });
  }
  SignatureCanvas phone;
};

const Goal kExportOverEncode{"signature PNG export / plain PNG encode at 960x2079", "ratio",
                             "<= 1.5"};

void BM_SignatureExportPng(benchmark::State& state) {
  const SignatureTrace* trace = traceToDraw(state);
  if (!trace) return;
  const auto path = outputDir() / "saveBtn.png";
  QImage plain(960, 2079, QImage::Format_ARGB32_Premultiplied);
  plain.fill(Qt::transparent);
  const QString plainPath = QString::fromStdString((outputDir() / "plain.png").string());
  std::vector<double> exports;
  std::vector<double> encodes;
  std::vector<double> ratios;
  for (auto _ : state) {
    state.PauseTiming();
    SignedPhone signedPhone(*trace);  // the picture takes the ink: each run signs anew
    state.ResumeTiming();
    auto start = Clock::now();
    const engine::PngJob picture = signedPhone.phone.canvas().takeStrokesAsPng();
    if (!picture(path)) {
      state.SkipWithError("the signature could not be written");
      return;
    }
    exports.push_back(msSince(start));
    start = Clock::now();
    if (!plain.save(plainPath, "PNG")) {
      state.SkipWithError("the plain image could not be written");
      return;
    }
    encodes.push_back(msSince(start));
    ratios.push_back(exports.back() / encodes.back());
  }
  reportFigure("signature PNG export at 960x2079", medianOf(exports), "ms",
               "its goal is the ratio");
  reportFigure("plain PNG encode at 960x2079", medianOf(encodes), "ms",
               "the reference of the export");
  kExportOverEncode.report(medianOf(ratios));
}
BENCHMARK(BM_SignatureExportPng)->Iterations(kRuns)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmv::bench
