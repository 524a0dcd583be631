#include "scenes/signature/signature_upload.h"

#include <algorithm>

#include "app/save_progress_notice.h"
#include "backend/push_messages.h"
#include "backend/record_fields.h"
#include "backend/rest_client.h"
#include "core/local_date.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/loop.h"

namespace qmv::scenes::signature {

namespace {

using nlohmann::json;

constexpr int kPreemptiveVisitType = 30;
constexpr int kVisitWindowDays = 90;

std::string fileNameOf(const std::filesystem::path& imageFile) {
  return imageFile.filename().string();
}

}  // namespace

void SignatureUpload::start(const UploadServices& services, const std::filesystem::path& imageFile,
                            SigningFacts facts, Signer signer) {
  std::make_shared<SignatureUpload>(services, std::move(facts), std::move(signer))
      ->begin(imageFile);
}

SignatureUpload::SignatureUpload(const UploadServices& services, SigningFacts facts, Signer signer)
    : services_(services), facts_(std::move(facts)), signer_(std::move(signer)) {}

void SignatureUpload::begin(const std::filesystem::path& imageFile) {
  services_.notice.updateFailure();
  notice_ = services_.notice.showSavingAlert();
  auto bytes = engine::readFile(imageFile);
  if (!bytes || bytes->empty()) {
    giveUp("no signature saved");
    return;
  }
  body_ = std::move(*bytes);
  fileName_ = fileNameOf(imageFile);
  for (const long long pid : signer_.pids) upload(pid);
}

void SignatureUpload::upload(long long pid) {
  engine::HttpRequest request;
  request.method = backend::RestClient::POST;
  request.url =
      services_.rest.getEndpoint(std::string(backend::RestClient::FILE) + "/" + fileName_);
  request.headers = services_.rest.newFileParams(backend::RestClient::PNG);
  request.body = body_;
  services_.http.send(std::move(request),
                      [self = shared_from_this(), pid](const engine::HttpEvent& event) {
                        if (event.kind == engine::HttpEvent::Kind::Ended)
                          self->onUploaded(pid, event);
                      });
}

void SignatureUpload::onUploaded(long long pid, const engine::HttpEvent& answer) {
  // A failed upload is a failure like an answer without a file name: were it silent, the notice
  // would close and the parent would take a signature that never arrived for sent.
  const json body =
      answer.networkError ? json() : json::parse(answer.body, nullptr, /*allow_exceptions=*/false);
  const std::string name = backend::readText(body, "name");
  if (name.empty()) {
    retryUpload(pid, uriFailCount_, answer.networkError ? "uri: upload failed" : "uri");
    return;
  }
  const json record = signatureRecord(facts_, pid, services_.returnLoc(),
                                      backend::readText(body, "url"), services_.loop.now());
  services_.rest.createObject(
      kSignatureClass, record,
      [self = shared_from_this(), pid, name](const backend::ParseResponse& r) {
        self->onCreated(pid, name, r);
      });
}

void SignatureUpload::onCreated(long long pid, const std::string& fileName,
                                const backend::ParseResponse& answer) {
  const std::string objectId = answer.ok() ? backend::readText(*answer.response, "objectId") : "";
  if (objectId.empty()) {
    giveUp("no signature saved: the record was refused");
    return;
  }
  services_.rest.linkFile(
      kSignatureClass, objectId, kImageField, fileName, fileName,
      [self = shared_from_this(), pid, objectId](const backend::ParseResponse& r) {
        self->onLinked(pid, objectId, r);
      });
}

void SignatureUpload::onLinked(long long pid, const std::string& objectId,
                               const backend::ParseResponse& answer) {
  // A refused link leaves a record without its image, which is what the check below retries.
  if (!answer.ok()) {
    retryUpload(pid, saveFailCount_, "not a valid file: the link was refused");
    return;
  }
  services_.rest.getObjects(kSignatureClass, {{"where", {{"objectId", objectId}}}},
                            [self = shared_from_this(), pid](const backend::ParseResponse& r) {
                              self->onChecked(pid, r);
                            });
}

void SignatureUpload::onChecked(long long pid, const backend::ParseResponse& answer) {
  const json results = answer.resultList();
  const bool linked =
      !results.empty() && results[0].is_object() && results[0].contains(kImageField);
  if (!linked) {
    retryUpload(pid, saveFailCount_, "not a valid file");
    return;
  }
  if (queriedForPush_) return;
  services_.notice.clearFailure(notice_);
  queriedForPush_ = true;
  queryLatestVisit();
}

void SignatureUpload::queryLatestVisit() {
  const json where{
      {"parentID", facts_.parentId},
      {"type", {{"$ne", kPreemptiveVisitType}}},
      {"VDate", {{"$gte", core::localDateTextDaysBefore(services_.loop.now(), kVisitWindowDays)}}}};
  services_.rest.getObjects(
      kVisitClass, {{"where", where}},
      [self = shared_from_this()](const backend::ParseResponse& r) { self->onVisits(r); });
}

void SignatureUpload::onVisits(const backend::ParseResponse& answer) {
  json visits = answer.resultList();
  if (!answer.ok()) engine::log::warn("the visit of the signature push could not be read");
  if (visits.empty()) return;
  std::stable_sort(visits.begin(), visits.end(), [](const json& a, const json& b) {
    return backend::readText(a, "VDate") < backend::readText(b, "VDate");
  });
  const long long tidToUse = backend::readId(visits.back(), "tid");
  services_.rest.sendPush(backend::push::signatureReceived(tidToUse, signer_.name),
                          [](const backend::ParseResponse&) {});
}

void SignatureUpload::retryUpload(long long pid, int& failCount, const std::string& cause) {
  if (failCount >= kRetries) {
    giveUp(cause);
    return;
  }
  services_.notice.updateFailure();
  ++failCount;
  upload(pid);
}

void SignatureUpload::giveUp(const std::string& cause) {
  if (reportedError_) return;
  reportedError_ = true;
  services_.notice.showSigError(cause);
}

}  // namespace qmv::scenes::signature
