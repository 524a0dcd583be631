// The coordinator of a capacity run: the phones are spread over driver processes (each a
// qmv-load of its own, so that no single process's core limits the load), which begin their
// schedule at one moment; every step is judged over all of them, and the first step that fails
// stops them all.
#include <QDateTime>
#include <QEventLoop>
#include <QProcess>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "capacity.h"
#include "capacity_plot.h"
#include "engine/qt/qt_application.h"
#include "figures.h"
#include "load_run.h"
#include "request_log.h"

namespace qmv::load {

namespace {

// The ratio of several Parse Servers to one is judged on a machine with room for them, the
// drivers and PostgreSQL.
constexpr unsigned kCoresForRatio = 8;

std::int64_t epochMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Written whole under another name first, so that a driver never reads half of it.
void writeEpochFile(const std::filesystem::path& file, std::int64_t at) {
  // The partial file lies in the same folder, so the rename puts it in place in one step. The
  // stream is a temporary, flushed and closed before the rename.
  const auto partial = file.string() + ".partial";
  std::ofstream(partial) << at << "\n";
  std::filesystem::rename(partial, file);
}

// One child process and what it has said so far. ready is set by its capacity-ready line; final
// holds its ledger, and a driver that finishes without one fails the run.
struct Driver {
  std::unique_ptr<QProcess> process;
  std::string pending;  // standard output not yet ended by a newline
  bool ready = false;
  std::optional<nlohmann::json> final;
};

// Runs one measurement on a single event loop: run starts the drivers, their output arrives
// through read and handle, and judgeReadySteps turns complete steps into verdicts until stopAll
// ends the schedule. The loop quits once no driver is running, and only then does report work out
// the figures, because it needs the ledgers that the drivers send last.
class CapacityRun {
 public:
  explicit CapacityRun(const LoadOptions& options) : options_(options) {}

  int run() {
    const auto control = options_.dataDir / "control";
    // A go or stop file left by an earlier run could be taken for this one's, so the folder is
    // emptied before the first driver starts.
    std::filesystem::remove_all(control);
    std::filesystem::create_directories(control);
    go_ = control / kCapacityGoFile;
    stop_ = control / kCapacityStopFile;
    const CapacitySchedule& s = options_.schedule;
    std::cout << "capacity: " << options_.phones << " phones in " << options_.drivers
              << " driver processes, " << options_.servers
              << " Parse Server process(es) behind the load balancer; texts from "
              << fixed(s.startRate, 0) << " a second up by " << fixed(s.rateStep, 0) << " every "
              << fixed(s.stepSeconds, 0) << " s\n"
              << std::flush;
    for (std::size_t k = 0; k < options_.drivers; ++k) start(k, control);
    events_.exec();
    return report();
  }

 private:
  void start(std::size_t k, const std::filesystem::path& control) {
    auto driver = std::make_unique<Driver>();
    driver->process = std::make_unique<QProcess>();
    QProcess& process = *driver->process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments;
    for (const std::string& a : options_.arguments) arguments << QString::fromStdString(a);
    arguments << "--shard" << QString::number(k) << "--control"
              << QString::fromStdString(control.string());
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [this, k] { read(k); });
    QObject::connect(&process, &QProcess::finished, [this, k](int code, QProcess::ExitStatus) {
      // Output may still be waiting when the process ends; without this read the ledger could be
      // missed and the driver counted as failed.
      read(k);
      if (!drivers_[k]->final) {
        std::cout << "capacity: driver " << k + 1 << " ended (" << code << ") before its ledger\n";
        failed_ = true;
        // A step is judged only with a report from every driver, so after this loss the steps it
        // had not reported could not be judged, and the others are told to stop.
        stopAll();
      }
      if (std::all_of(drivers_.begin(), drivers_.end(),
                      [](const auto& d) { return d->process->state() == QProcess::NotRunning; })) {
        events_.quit();
      }
    });
    // Both callbacks look the driver up by index, so it must be in the list before its process
    // starts. The QProcess stays where it is on the heap, so the reference holds after the move.
    drivers_.push_back(std::move(driver));
    process.start(QString::fromStdString(options_.program.string()), arguments);
  }

  // One read may bring half a line or several. Complete lines are handled in order and the rest
  // waits in pending: of "ab", a newline and "cd", the line ab is handled and cd is kept.
  void read(std::size_t k) {
    Driver& d = *drivers_[k];
    d.pending += d.process->readAllStandardOutput().toStdString();
    for (auto end = d.pending.find('\n'); end != std::string::npos; end = d.pending.find('\n')) {
      const std::string line = d.pending.substr(0, end);
      d.pending.erase(0, end + 1);
      handle(k, line);
    }
  }

  void handle(std::size_t k, const std::string& line) {
    const auto space = line.find(' ');
    const std::string word = line.substr(0, space);
    // A line without a space gives a null body, and text that is no JSON gives a discarded value
    // rather than an exception, so a driver's ordinary output reaches the last branch and is
    // echoed.
    const nlohmann::json body = space == std::string::npos
                                    ? nlohmann::json()
                                    : nlohmann::json::parse(line.substr(space + 1), nullptr, false);
    if (word == kCapacityReady) {
      drivers_[k]->ready = true;
      std::cout << "capacity: driver " << k + 1 << " ready, " << body.value("signedIn", 0) << " of "
                << body.value("phones", 0) << " phones signed in\n"
                << std::flush;
      if (std::all_of(drivers_.begin(), drivers_.end(), [](const auto& d) { return d->ready; })) {
        // The moment lies two seconds ahead, which leaves the drivers time to find the file before
        // the schedule begins. A goAt_ above 0 later tells report that there is a time window to
        // take request figures from.
        goAt_ = epochMs() + 2000;
        writeEpochFile(go_, goAt_);
      }
    } else if (word == kCapacityStep) {
      const StepReport r = stepReportFrom(body);
      reports_[r.step].push_back(r);
      judgeReadySteps();
    } else if (word == kCapacityFinal) {
      drivers_[k]->final = body;
    } else {
      std::cout << line << "\n" << std::flush;
    }
  }

  // Judges steps strictly in order, each once all drivers have reported it. If two of three
  // drivers have sent step 4 and all three step 5, step 5 waits; the last report of step 4 then
  // lets the loop judge both in one call, provided step 4 holds.
  void judgeReadySteps() {
    const CapacitySchedule& s = options_.schedule;
    for (auto found = reports_.find(nextStep_);
         !stopped_ && found != reports_.end() && found->second.size() == drivers_.size();
         found = reports_.find(nextStep_)) {
      const StepVerdict v = judgeStep(found->second, s);
      verdicts_.push_back(v);
      std::cout << "capacity: step " << v.step + 1 << ": " << fixed(v.offered, 0)
                << " texts/s offered, " << fixed(v.taken, 1) << " delivered, p99 "
                << (std::isinf(v.p99Ms) ? std::string("over the step") : fixed(v.p99Ms, 0) + " ms")
                << ", " << v.notDelivered << " shown not delivered, " << v.waitedForPhone
                << " waited for a free phone, driver CPU peak " << fixed(v.driverCpuPeak, 0) << " %"
                << (v.ok ? "" : "  (the last step)") << "\n"
                << std::flush;
      ++nextStep_;
      // With maxSteps 40 the steps run from 0 to 39, so the schedule is over when nextStep_
      // reaches 40. A good last step means the backend's limit was not found, which reachedEnd_
      // keeps for the report. stopAll sets stopped_, and that ends this loop too.
      if (!v.ok || nextStep_ >= s.maxSteps) {
        if (v.ok) reachedEnd_ = true;
        stopAll();
      }
    }
  }

  // A failed step, the end of the schedule and a driver that ended early all lead here; the flag
  // keeps the stop file to the first of them.
  void stopAll() {
    if (stopped_) return;
    stopped_ = true;
    writeEpochFile(stop_, epochMs());
  }

  int report() {
    std::size_t signedIn = 0, phones = 0, sent = 0, lost = 0, duplicated = 0, misdelivered = 0,
                pushesExpected = 0, pushesDelivered = 0;
    double memoryPerPhone = 0;
    bool readFailed = false;
    std::map<int, std::size_t> faults;
    for (const auto& d : drivers_) {
      // A driver without a ledger adds nothing to the sums; failed_ carries its loss into the
      // sign-in figure below.
      if (!d->final) continue;
      const nlohmann::json& f = *d->final;
      phones += f.value("phones", std::size_t{0});
      signedIn += f.value("signedIn", std::size_t{0});
      sent += f.value("sent", std::size_t{0});
      lost += f.value("lost", std::size_t{0});
      duplicated += f.value("duplicated", std::size_t{0});
      misdelivered += f.value("misdelivered", std::size_t{0});
      pushesExpected += f.value("pushesExpected", std::size_t{0});
      pushesDelivered += f.value("pushesDelivered", std::size_t{0});
      memoryPerPhone = std::max(memoryPerPhone, f.value("memoryPerPhoneMb", 0.0));
      readFailed = readFailed || f.value("readFailed", false);
      const nlohmann::json byStep = f.value("faultsByStep", nlohmann::json::object());
      // JSON object keys are text, so the step number is parsed back. Faults of the same step add
      // up over the drivers.
      for (const auto& [step, n] : byStep.items()) faults[std::stoi(step)] += n.get<std::size_t>();
      const nlohmann::json notes = f.value("notes", nlohmann::json::array());
      for (const auto& note : notes) std::cout << "load: push " << note.get<std::string>() << "\n";
    }
    // This has to wait for the ledgers: a step that passed on latency still ends the capacity if a
    // ledger names a fault in it.
    const double capacity = capacityOf(verdicts_, faults);
    double driverCpu = 0;
    std::size_t texts = 0;
    for (const StepVerdict& v : verdicts_) {
      driverCpu = std::max(driverCpu, v.driverCpuPeak);
      texts += v.texts;
    }
    std::cout << "load: " << signedIn << " of " << phones << " phones signed in; " << sent
              << " texts sent in " << verdicts_.size() << " steps\n";
    if (reachedEnd_) {
      std::cout << "capacity: the schedule ended before the backend did; the capacity is at "
                   "least the figure below\n";
    }

    const std::string servers =
        std::to_string(options_.servers) + " Parse Server" + (options_.servers == 1 ? "" : "s");
    std::vector<Figure> figures;
    const nlohmann::json baseline = readBaseline();
    if (options_.servers > 1 && !options_.baselineFile.empty()) {
      // 0 stands for a baseline that could not be read or has no capacity; its figure then fails,
      // and the ratio is set to 0 instead of dividing by zero.
      const double one = baseline.is_object() ? baseline.value("capacity", 0.0) : 0.0;
      figures.push_back({"capacity, 1 Parse Server", one, "texts/s", "reported", one > 0});
      figures.push_back({"capacity, " + servers, capacity, "texts/s", "reported", capacity > 0});
      const double ratio = one > 0 ? capacity / one : 0;
      // 80 % of a linear gain: 2 servers have to reach 1.6 times the rate of one, and 4 servers
      // 3.2 times. On fewer than 8 cores the ratio is shown but passes whatever it is.
      const double wanted = 0.8 * options_.servers;
      const unsigned cores = std::thread::hardware_concurrency();
      const bool judged = cores >= kCoresForRatio;
      figures.push_back({"capacity, " + servers + " / 1", ratio, "",
                         ">= " + fixed(wanted, 1) +
                             (judged ? std::string()
                                     : ", not judged: " + std::to_string(cores) +
                                           " cores, fewer than " + std::to_string(kCoresForRatio)),
                         !judged || ratio >= wanted});
    } else {
      figures.push_back({"capacity, " + servers, capacity, "texts/s", "reported", capacity > 0});
    }
    if (!options_.requestLog.empty() && goAt_ > 0) {
      // The window covers the judged steps alone, the same ones that texts was summed over: 5
      // steps of 12 s end 60000 ms after goAt_.
      const std::int64_t judgedEnd =
          goAt_ + static_cast<std::int64_t>(verdicts_.size()) * options_.schedule.stepMs();
      for (Figure& f : requestFigures(options_.requestLog, goAt_, judgedEnd, texts)) {
        figures.push_back(std::move(f));
      }
    }
    const double share = pushesExpected == 0 ? 0
                                             : 100.0 * static_cast<double>(pushesDelivered) /
                                                   static_cast<double>(pushesExpected);
    figures.insert(
        figures.end(),
        {
            {"capacity driver CPU peak per process", driverCpu, "%", "< 90", driverCpu < 90},
            {"load pushes delivered", share, "%", ">= 99", share >= 99},
            {"load messages lost", static_cast<double>(lost), "", "= 0", lost == 0},
            {"load messages duplicated", static_cast<double>(duplicated), "", "= 0",
             duplicated == 0},
            {"load messages misdelivered", static_cast<double>(misdelivered), "", "= 0",
             misdelivered == 0},
            {"load phones signed in", static_cast<double>(signedIn), "",
             "= " + std::to_string(options_.phones),
             signedIn == options_.phones && !readFailed && !failed_},
            {"load memory peak per phone", memoryPerPhone, "MB", "< 25", memoryPerPhone < 25},
        });
    const LatencyCurve curve = latencyCurveOf(options_.servers, verdicts_);
    if (!options_.resultFile.empty()) {
      std::ofstream(options_.resultFile) << nlohmann::json{{"capacity", capacity},
                                                           {"servers", options_.servers},
                                                           {"curve", toJson(curve)}}
                                                .dump()
                                         << "\n";
    }
    if (!options_.plotFile.empty()) {
      std::vector<LatencyCurve> curves;
      if (baseline.is_object() && baseline.contains("curve")) {
        curves.push_back(latencyCurveFrom(baseline["curve"]));
      }
      curves.push_back(curve);
      drawPlot(curves);
    }
    return printFigures(figures) ? 0 : 1;
  }

  // Gives null when no baseline is named and a discarded value when the file cannot be opened or
  // parsed. Neither is an object, which is what report tests before using it.
  nlohmann::json readBaseline() const {
    if (options_.baselineFile.empty()) return nullptr;
    std::ifstream in(options_.baselineFile);
    return nlohmann::json::parse(in, nullptr, false);
  }

  // A run without its picture is still a run: a missing gnuplot is told, not failed.
  void drawPlot(const std::vector<LatencyCurve>& curves) const {
    const auto script = writePlotFiles(curves, options_.plotFile);
    QProcess gnuplot;
    gnuplot.setProcessChannelMode(QProcess::ForwardedChannels);
    gnuplot.start("gnuplot", {QString::fromStdString(script.string())});
    // waitForFinished returns false when gnuplot could not be started or is still busy after 60 s;
    // the other two tests rule out a crash and a non-zero exit code.
    if (gnuplot.waitForFinished(60000) && gnuplot.exitStatus() == QProcess::NormalExit &&
        gnuplot.exitCode() == 0) {
      std::cout << "capacity: plot of p50 and p99 against the rate: " << options_.plotFile.string()
                << "\n";
    } else {
      std::cout << "capacity: no plot, gnuplot failed on " << script.string() << "\n";
    }
  }

  const LoadOptions& options_;
  QEventLoop events_;
  std::vector<std::unique_ptr<Driver>> drivers_;
  std::filesystem::path go_;
  std::filesystem::path stop_;
  std::int64_t goAt_ = 0;
  std::map<int, std::vector<StepReport>> reports_;
  std::vector<StepVerdict> verdicts_;
  int nextStep_ = 0;
  bool stopped_ = false;
  bool reachedEnd_ = false;
  bool failed_ = false;
};

}  // namespace

int runCapacity(const LoadOptions& options) {
  // Qt's event loop and processes need an application object, so it must exist before CapacityRun,
  // which holds a QEventLoop, is built.
  engine::ensureQtApplication();
  CapacityRun run(options);
  return run.run();
}

}  // namespace qmv::load
