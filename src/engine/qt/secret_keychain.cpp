#include "engine/qt/secret_keychain.h"

#include <qt6keychain/keychain.h>

#include <QCryptographicHash>
#include <QEventLoop>
#include <QTimer>

#include "engine/file_keychain.h"
#include "engine/log.h"

namespace qmv::engine {
namespace {

constexpr int kServiceWaitMs = 3000;

// Runs a QtKeychain job to its end. Only reads wait like this, once per key, at start-up.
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

}  // namespace

SecretKeychain::SecretKeychain(std::string service) : service_(std::move(service)) {
  QKeychain::ReadPasswordJob probe(QString::fromStdString(service_));
  probe.setAutoDelete(false);
  probe.setKey(QStringLiteral("qmv-probe"));
  if (!runJob(probe)) return;
  available_ = probe.error() == QKeychain::NoError || probe.error() == QKeychain::EntryNotFound;
}

std::optional<std::string> SecretKeychain::read(const std::string& key) {
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  QKeychain::ReadPasswordJob job(QString::fromStdString(service_));
  job.setAutoDelete(false);
  job.setKey(QString::fromStdString(key));
  std::optional<std::string> value;
  if (runJob(job) && job.error() == QKeychain::NoError) {
    value = job.textData().toStdString();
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
  job->setTextData(QString::fromStdString(secret));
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

std::unique_ptr<Keychain> openKeychain(const std::filesystem::path& dataDir) {
  // One service name per data folder, so that two simulated phones keep separate secrets.
  const QByteArray folder = QByteArray::fromStdString(std::filesystem::absolute(dataDir).string());
  const std::string service =
      "qmv-text-" +
      QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(12).toStdString();
  if (qEnvironmentVariableIsEmpty("QMV_FILE_KEYCHAIN")) {
    auto secret = std::make_unique<SecretKeychain>(service);
    if (secret->available()) return secret;
  }
  log::info("no secret service answered; keeping secrets in a private file");
  return std::make_unique<FileKeychain>(dataDir / "keychain.json");
}

}  // namespace qmv::engine
