#include "load_run.h"

#include <sys/resource.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "backend/rest_client.h"
#include "core/record_fields.h"
#include "core/settings.h"
#include "engine/log.h"
#include "engine/qt/network_module.h"
#include "engine/qt/qt_application.h"
#include "engine/qt/qt_loop.h"
#include "figures.h"
#include "ledger.h"
#include "load_phone.h"
#include "request_log.h"
#include "roster.h"
#include "waits.h"

namespace qmv::load {

namespace {

constexpr std::int64_t kSecond = 1000;
// How often the scripts' waits are looked at: it is also the resolution of the latencies.
constexpr std::int64_t kWaitPeriodMs = 10;
// The phones come to the practice's day one after another, not all in one instant.
constexpr std::int64_t kArrivalSpreadMs = 20 * kSecond;
constexpr std::int64_t kSettleBound = 180 * kSecond;
constexpr std::int64_t kPushBound = 30 * kSecond;
constexpr int kPageSize = 1000;

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
  return values[std::min(values.size() - 1, at == 0 ? 0 : at - 1)];
}

// A memory figure of this process from /proc (VmRSS now, VmHWM its peak), in megabytes.
double memoryMb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) {
      std::istringstream fields(line.substr(field.size() + 1));
      double kb = 0;
      fields >> kb;
      return kb / 1024;
    }
  }
  return 0;
}

std::int64_t epochMs() { return QDateTime::currentMSecsSinceEpoch(); }

// The CPU time this process has used, user and system, in seconds.
double cpuSeconds() {
  rusage used{};
  getrusage(RUSAGE_SELF, &used);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(used.ru_utime) + seconds(used.ru_stime);
}

// One line of a driver to runCapacity: a word, a space and its JSON.
void tell(const char* what, const nlohmann::json& body) {
  std::cout << what << " " << body.dump() << "\n" << std::flush;
}

// The moment runCapacity wrote into a control file, in milliseconds of the epoch; none while
// the file is not there (it is written whole under another name, then renamed).
std::optional<std::int64_t> readEpochFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  long long at = 0;
  if (!(in >> at)) return std::nullopt;
  return at;
}

nlohmann::json readJsonFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  if (!json.is_object()) throw std::runtime_error("cannot read " + file.string());
  return json;
}

// The key that reads every stored record: the devserver's own, else the app's.
std::string masterKeyOf(const nlohmann::json& raw) {
  const std::string own = raw.value("/devserver/masterKey"_json_pointer, std::string());
  return own.empty() ? raw.value("/backend/masterKey"_json_pointer, std::string()) : own;
}

class LoadRun {
 public:
  LoadRun(const LoadOptions& options)
      : options_(options),
        raw_(readJsonFile(options.settingsFile)),
        settings_(core::Settings::fromJson(raw_)),
        roster_(Roster::read(options.directoryFile)),
        waits_(loop_, kWaitPeriodMs),
        http_(engine::networkModule().makeHttp(loop_, settings_.networkTimeoutMs)),
        reader_(settings_.backend, *http_, loop_, options.dataDir),
        run_{waits_,  ledger_,
             roster_, "Load run " + std::to_string(std::random_device()() % 100000),
             0,       {}} {
    settings_.hideSecrets();
    const std::string masterKey = masterKeyOf(raw_);
    engine::log::addSecret(masterKey);
    reader_.init({{"appId", settings_.backend.applicationId},
                  {"apiKey", settings_.backend.restApiKey},
                  {"masterKey", masterKey}});
    if (options_.shard) {
      run_.openLoop = true;
      run_.shard = *options_.shard;
      run_.shards = options_.drivers;
      run_.signing = false;
      // Each driver finds its own texts among the backend's.
      run_.textTag += "-" + std::to_string(run_.shard + 1);
    }
  }

  // A driver of a capacity run: its phones sign in, then it serves its share of the schedule.
  int runDriver() {
    const std::size_t count = std::min(options_.phones, roster_.people.size());
    memoryBeforePhonesMb_ = memoryMb("VmRSS");
    run_.endsAt = std::numeric_limits<std::int64_t>::max();
    run_.listening.assign(count, false);
    std::vector<std::size_t> mine;
    for (std::size_t i = 0; i < count; ++i) {
      if (roster_.shardOf(i, run_.shards) == run_.shard) mine.push_back(i);
    }
    for (std::size_t k = 0; k < mine.size(); ++k) {
      const std::size_t i = mine[k];
      core::Settings settings = settings_;
      settings.backend.url = options_.backends[i % options_.backends.size()];
      const auto folder = options_.dataDir / ("phone-" + std::to_string(i + 1));
      std::filesystem::remove_all(folder);
      phones_.push_back(
          std::make_unique<LoadPhone>(run_, i, options_.assetDir, folder, std::move(settings)));
      loop_.after(
          static_cast<std::int64_t>(k) * kArrivalSpreadMs / static_cast<std::int64_t>(mine.size()),
          [phone = phones_.back().get()] { phone->start(); });
    }
    QEventLoop events;
    Script driving = drive(events);
    if (!driving.done()) events.exec();
    if (driving.failure()) std::rethrow_exception(driving.failure());
    return 0;
  }

  int run() {
    const std::size_t count = std::min(options_.phones, roster_.people.size());
    std::cout << "load: " << count << " phones on " << options_.backends.size()
              << " Parse Server process(es) for " << options_.minutes << " minutes\n"
              << std::flush;
    // What the process holds before its first phone, so that the phones' share can be told.
    memoryBeforePhonesMb_ = memoryMb("VmRSS");
    const std::int64_t startedAt = loop_.now();
    run_.endsAt = startedAt + static_cast<std::int64_t>(options_.minutes * 60 * kSecond);
    run_.listening.assign(count, false);
    run_.signing = options_.signing;
    for (std::size_t i = 0; i < count; ++i) {
      core::Settings settings = settings_;
      settings.backend.url = options_.backends[i % options_.backends.size()];
      const auto folder = options_.dataDir / ("phone-" + std::to_string(i + 1));
      std::filesystem::remove_all(folder);
      phones_.push_back(
          std::make_unique<LoadPhone>(run_, i, options_.assetDir, folder, std::move(settings)));
      loop_.after(
          static_cast<std::int64_t>(i) * kArrivalSpreadMs / static_cast<std::int64_t>(count),
          [phone = phones_.back().get()] { phone->start(); });
    }
    if (options_.restartPort > 0) {
      loop_.after((run_.endsAt - startedAt) / 2, [this] { restartParseServer(); });
    }

    QEventLoop events;
    Script checking = check(events);
    if (!checking.done()) events.exec();
    if (checking.failure()) std::rethrow_exception(checking.failure());
    const double seconds = static_cast<double>(run_.endsAt - startedAt) / kSecond;
    return report(seconds);
  }

 private:
  void restartParseServer() {
    std::cout << "load: restarting the Parse Server on port " << options_.restartPort << "\n"
              << std::flush;
    restartedAt_ = loop_.now();
    restart_ = std::make_unique<QProcess>();
    restart_->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(restart_.get(), &QProcess::finished, [this](int code, QProcess::ExitStatus) {
      restartTook_ = loop_.now() - restartedAt_;
      restartOk_ = code == 0;
      std::cout << "load: Parse Server back after " << restartTook_ << " ms\n" << std::flush;
    });
    restart_->start(QString::fromStdString(options_.ctl.string()),
                    {"parse-restart", QString::number(options_.restartPort)});
  }

  struct Arrival {
    std::int64_t at;
    int step;
  };

  bool phonesDone() const {
    return std::all_of(phones_.begin(), phones_.end(), [](const auto& p) { return p->done(); });
  }

  Script drive(QEventLoop& events) {
    const CapacitySchedule& schedule = options_.schedule;
    const std::int64_t startedAt = loop_.now();
    co_await waits_.until(
        this, [&] { return loop_.now() >= startedAt + kArrivalSpreadMs && phonesDone(); },
        kArrivalSpreadMs + 2 * kSettleBound);
    const auto signedIn = static_cast<std::size_t>(
        std::count_if(phones_.begin(), phones_.end(), [](const auto& p) { return p->signedIn(); }));
    tell(kCapacityReady, {{"phones", phones_.size()}, {"signedIn", signedIn}});

    const auto go = options_.controlDir / kCapacityGoFile;
    const auto stop = options_.controlDir / kCapacityStopFile;
    if (!co_await waits_.until(
            this, [&] { return readEpochFile(go).has_value(); }, 4 * kSettleBound)) {
      events.quit();
      co_return;
    }
    const std::int64_t t0 = loop_.now() + (*readEpochFile(go) - epochMs());
    co_await waits_.until(
        this, [&] { return loop_.now() >= t0; }, kSettleBound);

    const double shares = static_cast<double>(run_.shards);
    std::mt19937 random(static_cast<std::mt19937::result_type>(run_.shard) * 104729u + 7u);
    const auto gapMs = [&](int step) {
      return std::exponential_distribution<double>(schedule.rateOf(step) / shares / 1000.0)(random);
    };
    std::deque<Arrival> queue;
    std::vector<std::size_t> arrivals(static_cast<std::size_t>(schedule.maxSteps), 0);
    std::vector<std::size_t> waited(static_cast<std::size_t>(schedule.maxSteps), 0);
    std::vector<double> cpuAtStep;
    double next = static_cast<double>(t0) + gapMs(0);
    int reported = 0;
    std::size_t turn = 0;
    constexpr std::int64_t kGraceMs = 5 * kSecond;
    for (;;) {
      const std::int64_t now = loop_.now();
      const auto stepNow = static_cast<int>((now - t0) / schedule.stepMs());
      while (static_cast<int>(cpuAtStep.size()) <= std::min(stepNow, schedule.maxSteps)) {
        cpuAtStep.push_back(cpuSeconds());
      }
      if (stepNow >= schedule.maxSteps || std::filesystem::exists(stop)) break;
      while (next <= static_cast<double>(now)) {
        const auto step =
            static_cast<int>((static_cast<std::int64_t>(next) - t0) / schedule.stepMs());
        if (step >= schedule.maxSteps) break;
        queue.push_back({static_cast<std::int64_t>(next), step});
        ++arrivals[static_cast<std::size_t>(step)];
        next += gapMs(step);
      }
      for (const auto& phone : phones_) phone->tend();
      // Each arrival to the next free phone, round the phones in turn.
      for (std::size_t looked = 0; looked < phones_.size() && !queue.empty(); ++looked) {
        LoadPhone& phone = *phones_[turn++ % phones_.size()];
        if (!phone.idle()) continue;
        const std::int64_t queuedMs = now - queue.front().at;
        if (queuedMs > kPhoneWaitMs) ++waited[static_cast<std::size_t>(queue.front().step)];
        phone.serve(queuedMs, queue.front().step);
        queue.pop_front();
      }
      while (reported<stepNow&& static_cast<int>(cpuAtStep.size())> reported + 1 &&
             now >= t0 + (reported + 1) * schedule.stepMs() + kGraceMs) {
        tellStep(reported, arrivals[static_cast<std::size_t>(reported)],
                 waited[static_cast<std::size_t>(reported)],
                 (cpuAtStep[static_cast<std::size_t>(reported) + 1] -
                  cpuAtStep[static_cast<std::size_t>(reported)]) *
                     100 / schedule.stepSeconds);
        ++reported;
      }
      co_await waits_.pause(this, 1);
    }

    co_await waits_.until(
        this, [this] { return phonesDone(); }, kSettleBound);
    fetchMessagesFrom(0);
    co_await waits_.until(
        this, [this] { return storedDone_; }, kSettleBound);
    co_await waits_.until(
        this, [this] { return ledger_.pushesHeardAsExpected() >= ledger_.pushesExpected(); },
        kPushBound);
    const Tally t = ledger_.tally(stored_);
    nlohmann::json faults = nlohmann::json::object();
    for (const auto& [step, n] : t.faultsByStep) faults[std::to_string(step)] = n;
    tell(kCapacityFinal,
         {{"phones", phones_.size()},
          {"signedIn", signedIn},
          {"sent", t.sent},
          {"lost", t.lost},
          {"duplicated", t.duplicated},
          {"misdelivered", t.misdelivered},
          {"storedUnreported", t.storedUnreported},
          {"pushesExpected", t.pushesExpected},
          {"pushesDelivered", t.pushesDelivered},
          {"faultsByStep", faults},
          {"notes", t.notes},
          {"readFailed", readFailed_},
          {"memoryPerPhoneMb", (memoryMb("VmHWM") - memoryBeforePhonesMb_) /
                                   static_cast<double>(std::max<std::size_t>(1, phones_.size()))}});
    events.quit();
  }

  void tellStep(int step, std::size_t arrivals, std::size_t waitedForPhone, double cpuPercent) {
    StepReport r;
    r.step = step;
    r.arrivals = arrivals;
    r.waitedForPhone = waitedForPhone;
    r.cpuPercent = cpuPercent;
    for (const SentText& sent : ledger_.texts()) {
      if (sent.step != step) continue;
      ++r.texts;
      if (!sent.answeredAt) continue;
      if (!sent.reportedStored || sent.resent > 0) {
        ++r.notDelivered;
      } else {
        r.latenciesMs.push_back(
            static_cast<double>(*sent.answeredAt - sent.pressedAt + sent.queuedMs));
      }
    }
    tell(kCapacityStep, toJson(r));
  }

  // After the day: every phone ends what it does, the backend tells what it holds, and the
  // pushes that should come have their time to arrive.
  Script check(QEventLoop& events) {
    // What a text costs is counted from the moment every phone is in its list, so that the
    // sign-ins are not in it.
    co_await waits_.until(
        this,
        [this] {
          return loop_.now() >= run_.endsAt ||
                 std::all_of(run_.listening.begin(), run_.listening.end(),
                             [](bool l) { return l; });
        },
        run_.endsAt - loop_.now());
    countFrom_ = loop_.now();
    countFromEpoch_ = epochMs();
    countToEpoch_ = countFromEpoch_ + (run_.endsAt - countFrom_);
    co_await waits_.until(
        this,
        [this] {
          return loop_.now() >= run_.endsAt && std::all_of(phones_.begin(), phones_.end(),
                                                           [](const auto& p) { return p->done(); });
        },
        run_.endsAt - loop_.now() + kSettleBound);
    fetchMessagesFrom(0);
    co_await waits_.until(
        this, [this] { return storedDone_; }, kSettleBound);
    if (!ledger_.signers().empty()) {
      fetchSignatures();
      co_await waits_.until(
          this, [this] { return signaturesDone_; }, kSettleBound);
    }
    co_await waits_.until(
        this, [this] { return ledger_.pushesHeardAsExpected() >= ledger_.pushesExpected(); },
        kPushBound);
    events.quit();
  }

  // Pages through the run's stored texts; storedDone_ once the last page has come. Texts stored
  // in the same millisecond are ordered by id too: without it the database may give one of them on
  // two pages and the other on none, which would read as a text lost and another duplicated.
  void fetchMessagesFrom(int skip) {
    const nlohmann::json query = {{"where", {{"text", {{"$regex", "^" + run_.textTag + " "}}}}},
                                  {"limit", kPageSize},
                                  {"skip", skip},
                                  {"order", "createdAt,objectId"}};
    reader_.getObjects("Message", query, [this, skip](const backend::ParseResponse& answer) {
      if (!answer.ok()) {
        readFailed_ = true;
        storedDone_ = true;
        return;
      }
      const nlohmann::json page = answer.resultList();
      for (const auto& message : page) stored_.push_back(message);
      if (static_cast<int>(page.size()) == kPageSize) {
        fetchMessagesFrom(skip + kPageSize);
      } else {
        storedDone_ = true;
      }
    });
  }

  // A stored signature with its image means one push to the therapist of the signer's latest
  // visit: the first therapist of the generated practice.
  void fetchSignatures() {
    nlohmann::json parents = nlohmann::json::array();
    for (std::size_t phone : ledger_.signers()) parents.push_back(roster_.people[phone].id);
    const nlohmann::json query = {
        {"where", {{"parentID", {{"$in", parents}}}, {"imgFile", {{"$exists", true}}}}},
        {"limit", kPageSize}};
    reader_.getObjects("Covid19Sig", query, [this](const backend::ParseResponse& answer) {
      signaturesDone_ = true;
      if (!answer.ok()) {
        readFailed_ = true;
        return;
      }
      std::set<long long> signedParents;
      for (const auto& record : answer.resultList()) {
        signedParents.insert(core::readId(record, "parentID"));
      }
      signaturesStored_ = signedParents.size();
      for (std::size_t phone : ledger_.signers()) {
        const Person& parent = roster_.people[phone];
        if (!signedParents.count(parent.id)) continue;
        if (const auto therapist = firstTherapistOf(parent)) {
          // The app names the signer by the profile's `name`, which sign-in sets to the user name.
          ledger_.expectPush(*therapist,
                             parent.username + "'s signature was sent from Tamsorn Text");
        }
      }
    });
  }

  // The generated practice gives parent n the therapists n and n + 1, counted around.
  std::optional<std::size_t> firstTherapistOf(const Person& parent) const {
    const std::size_t therapists = static_cast<std::size_t>(std::count_if(
        roster_.people.begin(), roster_.people.end(), [](const Person& p) { return !p.parent; }));
    const auto parentPhone = roster_.phoneOf(true, parent.id);
    if (!parentPhone || therapists == 0) return std::nullopt;
    const std::size_t n = *parentPhone - therapists;
    return n % therapists;
  }

  int report(double seconds) {
    const Tally t = ledger_.tally(stored_);
    std::size_t signedIn = 0;
    std::map<std::string, int> stuck;
    std::map<std::string, int> alerts;
    for (const auto& phone : phones_) {
      if (phone->signedIn()) ++signedIn;
      for (const auto& [step, n] : phone->stuck()) stuck[step] += n;
      for (const auto& [title, n] : phone->alertsSeen()) alerts[title] += n;
    }
    std::cout << "load: " << signedIn << " of " << phones_.size() << " phones signed in; " << t.sent
              << " texts sent: " << t.reportedStored << " shown delivered, " << t.reportedNotStored
              << " shown not delivered (" << t.storedUnreported << " of them stored all the same), "
              << t.stillSending << " still sending\n";
    std::cout << "load: " << ledger_.signers().size() << " signatures made, " << signaturesStored_
              << " stored with their image; restart of Parse Server took " << restartTook_
              << " ms\n";
    for (const auto& [title, n] : alerts)
      std::cout << "load: alert \"" << title << "\" x" << n << "\n";
    for (const auto& [step, n] : stuck) std::cout << "load: stuck at " << step << " x" << n << "\n";
    for (const std::string& line : t.notes) std::cout << "load: push " << line << "\n";
    if (readFailed_) std::cout << "load: the backend's records could not be read\n";

    const double share = t.pushesExpected == 0 ? 0
                                               : 100.0 * static_cast<double>(t.pushesDelivered) /
                                                     static_cast<double>(t.pushesExpected);
    const double rate = static_cast<double>(t.reportedStored) / seconds;
    const double p50 = percentile(t.latenciesMs, 0.5);
    const double p99 = percentile(t.latenciesMs, 0.99);
    const double memoryPerPhone =
        (memoryMb("VmHWM") - memoryBeforePhonesMb_) / static_cast<double>(phones_.size());
    const bool everyoneIn = signedIn == phones_.size() && !readFailed_ && restartOk_;
    // A busy practice sends a text every few seconds; the load offers many times that. The
    // goals are what people feel while one machine carries it all: a text a second taken for
    // every 30 phones (10 for 300),
    // a text shown "Delivered" within a second as a rule and within a few seconds also while
    // Parse Server restarts, every push heard, and room for a few hundred phones.
    const double minRate = static_cast<double>(phones_.size()) / 30;
    const std::vector<Figure> figures = {
        {"load messages per second", rate, "msg/s", ">= " + fixed(minRate, 1), rate >= minRate},
        {"load send latency p50", p50, "ms", "< 1000", p50 < 1000},
        {"load send latency p99", p99, "ms", "< 3000", p99 < 3000},
        {"load pushes delivered", share, "%", ">= 99", share >= 99},
        {"load messages lost", static_cast<double>(t.lost), "", "= 0", t.lost == 0},
        {"load messages duplicated", static_cast<double>(t.duplicated), "", "= 0",
         t.duplicated == 0},
        {"load messages misdelivered", static_cast<double>(t.misdelivered), "", "= 0",
         t.misdelivered == 0},
        {"load sends left hanging", static_cast<double>(t.stillSending), "", "= 0",
         t.stillSending == 0},
        {"load phones signed in", static_cast<double>(signedIn), "",
         "= " + std::to_string(phones_.size()), everyoneIn},
        {"load memory peak per phone", memoryPerPhone, "MB", "< 25", memoryPerPhone < 25},
    };
    if (!options_.requestLog.empty()) {
      // Told, not judged: the day's answers and signatures cost requests and pushes of their
      // own; `--capacity` sends texts only and judges them.
      const auto texts = static_cast<std::size_t>(
          std::count_if(ledger_.texts().begin(), ledger_.texts().end(),
                        [this](const SentText& sent) { return sent.pressedAt >= countFrom_; }));
      requestFigures(options_.requestLog, countFromEpoch_, countToEpoch_, texts);
    }
    return printFigures(figures) ? 0 : 1;
  }

  const LoadOptions& options_;
  nlohmann::json raw_;
  core::Settings settings_;
  Roster roster_;
  engine::QtLoop loop_;
  Waits waits_;
  std::unique_ptr<engine::Http> http_;
  backend::RestClient reader_;
  Ledger ledger_;
  Run run_;
  std::vector<std::unique_ptr<LoadPhone>> phones_;
  std::unique_ptr<QProcess> restart_;
  std::int64_t restartedAt_ = 0;
  std::int64_t restartTook_ = 0;
  bool restartOk_ = true;
  double memoryBeforePhonesMb_ = 0;
  std::int64_t countFrom_ = 0;
  std::int64_t countFromEpoch_ = 0;
  std::int64_t countToEpoch_ = 0;
  StoredMessages stored_;
  bool storedDone_ = false;
  bool signaturesDone_ = false;
  bool readFailed_ = false;
  std::size_t signaturesStored_ = 0;
};

}  // namespace

int runLoad(const LoadOptions& options) {
  engine::ensureQtApplication();
  LoadRun run(options);
  return run.run();
}

int runCapacityDriver(const LoadOptions& options) {
  engine::ensureQtApplication();
  LoadRun run(options);
  return run.runDriver();
}

}  // namespace qmv::load
