#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "backend/records/backup_visit.h"
#include "backend/records/signature.h"
#include "engine/alerts.h"
#include "engine/graphics.h"
#include "engine/lifetime.h"
#include "scenes/signature/signature_records.h"

namespace qmv::engine {
class Loop;
class Worker;
}  // namespace qmv::engine
namespace qmv::backend {
class RestClient;
struct ParseResponse;
}  // namespace qmv::backend
namespace qmv::app {
class SaveProgressNotice;
}

namespace qmv::scenes::signature {

// What one signing needs from the app around it.
struct UploadServices {
  engine::Loop& loop;
  backend::RestClient& rest;
  app::SaveProgressNotice& notice;
  engine::Worker& worker;               // draws and writes the signature's image
  std::function<Position()> returnLoc;  // the signature screen's latest position
};

// Who signed, as the profile says at the moment OK is pressed.
struct Signer {
  std::vector<long long> pids;
  std::string name;
};

// One press of OK: for every patient the image is uploaded to the backend's file storage, a
// `Covid19Sig` record is created and the image linked to it; the first record confirmed to hold
// its image closes the saving notice, tells the parent that the signature was received and sends
// the one push of the signing to the therapist of the parent's latest visit. The patients' uploads
// run side by side and share the retry counters of the signing. Its owner keeps it while it runs;
// answers that arrive once it is gone are not heard.
class SignatureUpload {
 public:
  // Further uploads after a missing file name (or a failed upload), and after a record found
  // without its image, over all patients of one signing together.
  static constexpr int kRetries = 3;

  SignatureUpload(const UploadServices& services, SigningFacts facts, Signer signer);

  // Shows the saving notice while the worker writes the signature's image to `imageFile`, then
  // starts every patient's upload of the bytes written.
  void start(engine::PngJob writeImage, const std::filesystem::path& imageFile);
  // The image or an answer is still awaited, so dropping the upload would cut a patient's chain
  // short.
  bool running() const { return awaited_ > 0; }

 private:
  // The callback of one request of the signing, counted while awaited.
  template <typename OnAnswer>
  std::function<void(const backend::ParseResponse&)> awaiting(OnAnswer onAnswer);
  template <typename Record, typename OnAnswer>
  backend::OnFound<Record> awaitingFound(OnAnswer onAnswer);
  void imageWritten(std::optional<std::string> bytes, const std::filesystem::path& imageFile);
  void upload(long long pid);
  void onUploaded(long long pid, const backend::ParseResponse& answer);
  void onCreated(long long pid, const std::string& fileName, const backend::ParseResponse& answer);
  void onLinked(long long pid, const std::string& objectId, const backend::ParseResponse& answer);
  void onChecked(long long pid, const backend::Found<backend::signature::StoredSignature>& found);
  void queryLatestVisit();
  void onVisits(const backend::Found<backend::backup_visit::BackupVisit>& found);
  void retryUpload(long long pid, int& failCount, const std::string& cause);
  void giveUp(const std::string& cause);

  UploadServices services_;
  SigningFacts facts_;
  Signer signer_;
  std::string fileName_;
  std::string body_;
  std::optional<engine::AlertId> notice_;
  int uriFailCount_ = 0;
  int saveFailCount_ = 0;
  bool queriedForPush_ = false;
  // The user hears of a failed signing once, however many of its patients failed.
  bool reportedError_ = false;
  int awaited_ = 0;
  engine::Lifetime lifetime_;
};

}  // namespace qmv::scenes::signature
