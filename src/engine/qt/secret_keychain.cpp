#include "engine/qt/secret_keychain.h"

#include <qt6keychain/keychain.h>

#include <QCryptographicHash>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include "engine/file_keychain.h"
#include "engine/log.h"
#include "engine/pending_keychain.h"
#include "engine/platform.h"

namespace qmv::engine {
namespace {

constexpr int kServiceWaitMs = 3000;

// Runs a QtKeychain job to its end. Only reads wait like this, once per key.
bool runJob(QKeychain::Job& job) {
  QEventLoop wait;
  bool finished = false;
  QObject::connect(&job, &QKeychain::Job::finished, &wait, [&] {
    finished = true;
    wait.quit();
  });
  QTimer::singleShot(kServiceWaitMs, &wait, &QEventLoop::quit);
  job.start();
  if (!finished) wait.exec(QEventLoop::ExcludeUserInputEvents);
  return finished;
}

// The probe of the secret service on the loop, from its start on. It is let go (its answer
// unheard) when the keychain that waits for it is gone or has chosen its store; a job never
// started goes with it.
class ServiceProbe {
 public:
  explicit ServiceProbe(QKeychain::Job* job) : job_(job) {}
  ~ServiceProbe() {
    QObject::disconnect(answer_);
    if (!started_) delete job_;
  }
  ServiceProbe(const ServiceProbe&) = delete;
  ServiceProbe& operator=(const ServiceProbe&) = delete;

  // Asks the service, the first time only.
  void start() {
    if (started_ || !job_) return;
    started_ = std::chrono::steady_clock::now();
    job_->start();
  }
  // Runs `heard` with whether the service answered, once the job has finished.
  void onAnswer(std::function<void(bool)> heard) {
    answer_ = QObject::connect(job_, &QKeychain::Job::finished, job_,
                               [this, heard = std::move(heard)](QKeychain::Job* done) {
                                 answered_ = serviceAnswered(*done);
                                 heard(*answered_);
                               });
  }
  // Starts the probe when it has not started yet and waits for the job to finish, until the
  // probe is as old as the longest wait for the service; whether the service answered.
  bool await() {
    start();
    if (!answered_ && job_) {
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - *started_);
      const int left = std::max(0, kServiceWaitMs - static_cast<int>(waited.count()));
      QEventLoop wait;
      QObject::connect(job_, &QKeychain::Job::finished, &wait, &QEventLoop::quit);
      QTimer::singleShot(left, &wait, &QEventLoop::quit);
      wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return answered_.value_or(false);
  }
  // True once the answer has been heard through onAnswer().
  bool handedOver() const { return answered_.has_value(); }

 private:
  static bool serviceAnswered(const QKeychain::Job& job) {
    return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
  }

  QPointer<QKeychain::Job> job_;
  std::optional<std::chrono::steady_clock::time_point> started_;
  QMetaObject::Connection answer_;
  std::optional<bool> answered_;
};

}  // namespace

QByteArray storedSecret(const std::string& secret) { return QByteArray::fromStdString(secret); }

std::string secretFromStored(const QByteArray& stored) { return stored.toStdString(); }

SecretKeychain::SecretKeychain(std::string service) : service_(std::move(service)) {}

std::optional<std::string> SecretKeychain::read(const std::string& key) {
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  QKeychain::ReadPasswordJob job(QString::fromStdString(service_));
  job.setAutoDelete(false);
  job.setKey(QString::fromStdString(key));
  std::optional<std::string> value;
  if (runJob(job) && job.error() == QKeychain::NoError) {
    // Entries written as text come back as their UTF-8 bytes, which is what was stored then.
    value = secretFromStored(job.binaryData());
    log::addSecret(*value);
  }
  cache_[key] = value;
  return value;
}

bool SecretKeychain::write(const std::string& key, const std::string& secret) {
  log::addSecret(secret);
  if (auto it = cache_.find(key); it != cache_.end() && it->second == secret) return true;
  cache_[key] = secret;
  auto* job = new QKeychain::WritePasswordJob(QString::fromStdString(service_));
  job->setKey(QString::fromStdString(key));
  job->setBinaryData(storedSecret(secret));
  QObject::connect(job, &QKeychain::Job::finished, [](QKeychain::Job* done) {
    if (done->error() != QKeychain::NoError) log::warn("secret service refused a write");
  });
  job->start();
  return true;
}

bool SecretKeychain::remove(const std::string& key) {
  cache_[key] = std::nullopt;
  auto* job = new QKeychain::DeletePasswordJob(QString::fromStdString(service_));
  job->setKey(QString::fromStdString(key));
  job->start();
  return true;
}

std::unique_ptr<Keychain> openKeychain(const std::filesystem::path& dataDir, Platform& platform) {
  const std::filesystem::path file = dataDir / "keychain.json";
  if (!qEnvironmentVariableIsEmpty("QMV_FILE_KEYCHAIN"))
    return std::make_unique<FileKeychain>(file);
  // One service name per data folder, so that two simulated phones keep separate secrets.
  const QByteArray folder = QByteArray::fromStdString(std::filesystem::absolute(dataDir).string());
  const std::string service =
      "qmv-text-" +
      QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(12).toStdString();
  const auto storeFor = [service, file](bool serviceAnswered) -> std::unique_ptr<Keychain> {
    if (serviceAnswered) return std::make_unique<SecretKeychain>(service);
    log::info("no secret service answered; keeping secrets in a private file");
    return std::make_unique<FileKeychain>(file);
  };

  // The probe starts once the first screen is out (looking for the service costs that screen a
  // millisecond, and drawing it needs no secret) and goes on while the app runs; the first read
  // that needs the store starts it when it has not started and waits for what is left of it. The
  // job deletes itself once it has finished, also when nobody waits.
  auto* job = new QKeychain::ReadPasswordJob(QString::fromStdString(service));
  job->setKey(QStringLiteral("qmv-probe"));
  auto probe = std::make_shared<ServiceProbe>(job);
  auto keychain =
      std::make_unique<PendingKeychain>([probe, storeFor]() -> std::unique_ptr<Keychain> {
        const bool answered = probe->await();
        // An answer that came while waiting has handed its store over already.
        if (probe->handedOver()) return nullptr;
        return storeFor(answered);
      });
  probe->onAnswer(
      [pending = keychain.get(), storeFor](bool answered) { pending->settle(storeFor(answered)); });
  platform.afterFirstFrame([probe] { probe->start(); });
  return keychain;
}

}  // namespace qmv::engine
