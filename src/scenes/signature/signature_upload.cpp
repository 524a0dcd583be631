/*
 * Carries one signing from the drawn picture to a stored record for each patient, then to a push.
 * Once the worker has delivered the bytes, each patient runs its own chain of answers: upload,
 * create the record, link the image, read the record back. The chains share the picture, the two
 * failure counts and the flags that limit the error report and the push to one each. A failed
 * upload, link or check starts that patient's chain again from the upload, while a refused record
 * ends it.
 */
#include "scenes/signature/signature_upload.h"

#include <algorithm>

#include "app/save_progress_notice.h"
#include "backend/push_messages.h"
#include "backend/records/backup_visit.h"
#include "backend/records/signature.h"
#include "backend/rest_client.h"
#include "core/local_date.h"
#include "core/record_fields.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/worker.h"

namespace qmv::scenes::signature {

namespace {

using nlohmann::json;

// How far back the search for the visit that receives the push goes, counted from the time of the
// query.
constexpr int kVisitWindowDays = 90;

}  // namespace

SignatureUpload::SignatureUpload(const UploadServices& services, SigningFacts facts, Signer signer)
    : services_(services), facts_(std::move(facts)), signer_(std::move(signer)) {}

template <typename OnAnswer>
std::function<void(const backend::ParseResponse&)> SignatureUpload::awaiting(OnAnswer onAnswer) {
  // Counted when the callback is made, before the request is handed over, so the answer is already
  // expected when it comes.
  ++awaited_;
  return lifetime_.bind([this, onAnswer = std::move(onAnswer)](const backend::ParseResponse& r) {
    // Progress reports precede the final answer; counting them would lower awaited_ more than once
    // for one request.
    if (r.isProgress()) return;
    // Lowered before onAnswer runs, which may raise it again by sending the next request of the
    // chain.
    --awaited_;
    onAnswer(r);
  });
}

template <typename Record, typename OnAnswer>
backend::OnFound<Record> SignatureUpload::awaitingFound(OnAnswer onAnswer) {
  ++awaited_;
  return lifetime_.bind([this, onAnswer = std::move(onAnswer)](backend::Found<Record> found) {
    --awaited_;
    onAnswer(std::move(found));
  });
}

void SignatureUpload::start(engine::PngJob writeImage, const std::filesystem::path& imageFile) {
  // Without patients there would be no upload and no answer to settle the saving notice, so it is
  // never opened.
  if (signer_.pids.empty()) {
    services_.notice.showNoPatientError();
    return;
  }
  services_.notice.updateFailure();
  notice_ = services_.notice.showSavingAlert();
  ++awaited_;
  // The job and its answer run after this call has returned, so both hold their own copy of the
  // path.
  services_.worker.run(
      lifetime_, [writeImage = std::move(writeImage), imageFile] { return writeImage(imageFile); },
      [this, imageFile](std::optional<std::string> bytes) {
        --awaited_;
        imageWritten(std::move(bytes), imageFile);
      });
}

// The bytes come from the job, not from the file, which a later signing may already have
// overwritten.
void SignatureUpload::imageWritten(std::optional<std::string> bytes,
                                   const std::filesystem::path& imageFile) {
  if (!bytes || bytes->empty()) {
    giveUp("no signature saved");
    return;
  }
  // Kept in the object because every patient's upload, and every retry, sends these same bytes.
  body_ = std::move(*bytes);
  fileName_ = imageFile.filename().string();
  for (const long long pid : signer_.pids) upload(pid);
}

void SignatureUpload::upload(long long pid) {
  services_.rest.uploadBytes(
      fileName_, body_,
      awaiting([this, pid](const backend::ParseResponse& r) { onUploaded(pid, r); }));
}

void SignatureUpload::onUploaded(long long pid, const backend::ParseResponse& answer) {
  // A failed upload is a failure like an answer without a file name: were it silent, the notice
  // would close and the parent would take a signature that never arrived for sent.
  const json body = answer.ok() ? *answer.response : json();
  const std::string name = core::readText(body, "name");
  // The name is what the link step needs later, so an answer without one cannot go on.
  if (name.empty()) {
    retryUpload(pid, uriFailCount_, answer.networkError ? "uri: upload failed" : "uri");
    return;
  }
  // The position and the time are read now, when the upload has been answered, whereas facts_
  // dates from the press of OK.
  backend::signature::createSignature(
      services_.rest,
      signatureRecord(facts_, pid, services_.returnLoc(), core::readText(body, "url"),
                      services_.loop.now()),
      awaiting([this, pid, name](const backend::ParseResponse& r) { onCreated(pid, name, r); }));
}

void SignatureUpload::onCreated(long long pid, const std::string& fileName,
                                const backend::ParseResponse& answer) {
  const std::string objectId = answer.ok() ? core::readText(*answer.response, "objectId") : "";
  if (objectId.empty()) {
    giveUp("no signature saved: the record was refused");
    return;
  }
  backend::signature::linkImage(services_.rest, objectId, fileName,
                                awaiting([this, pid, objectId](const backend::ParseResponse& r) {
                                  onLinked(pid, objectId, r);
                                }));
}

void SignatureUpload::onLinked(long long pid, const std::string& objectId,
                               const backend::ParseResponse& answer) {
  // A refused link leaves a record without its image, which is what the check below retries.
  if (!answer.ok()) {
    retryUpload(pid, saveFailCount_, "not a valid file: the link was refused");
    return;
  }
  // An accepted link is not yet taken as success: the record is read back to see that it has its
  // image.
  backend::signature::queryStored(
      services_.rest, objectId,
      awaitingFound<backend::signature::StoredSignature>(
          [this, pid](backend::Found<backend::signature::StoredSignature> found) {
            onChecked(pid, found);
          }));
}

void SignatureUpload::onChecked(long long pid,
                                const backend::Found<backend::signature::StoredSignature>& found) {
  // The emptiness test guards front(); a query that returns no record counts as not linked and is
  // retried.
  const bool linked = !found.records.empty() && found.records.front().hasImage;
  if (!linked) {
    retryUpload(pid, saveFailCount_, "not a valid file");
    return;
  }
  // The first patient confirmed settles the notice and starts the push. With three patients, the
  // later two stop here, so one signing sends at most one push.
  if (queriedForPush_) return;
  services_.notice.signatureReceived(notice_);
  queriedForPush_ = true;
  queryLatestVisit();
}

void SignatureUpload::queryLatestVisit() {
  backend::backup_visit::queryVisitsSince(
      services_.rest, facts_.parentId,
      core::localDateTextDaysBefore(services_.loop.now(), kVisitWindowDays),
      awaitingFound<backend::backup_visit::BackupVisit>(
          [this](backend::Found<backend::backup_visit::BackupVisit> found) { onVisits(found); }));
}

void SignatureUpload::onVisits(const backend::Found<backend::backup_visit::BackupVisit>& found) {
  if (!found.ok) engine::log::warn("the visit of the signature push could not be read");
  const auto latest = backend::backup_visit::latestVisit(found.records);
  // With no visit in the window there is nobody to address, and the signing ends without a push.
  if (!latest) return;
  // The answer changes nothing, but it is still awaited like the others.
  services_.rest.sendPush(backend::push::signatureReceived(latest->tid, signer_.name),
                          awaiting([](const backend::ParseResponse&) {}));
}

// failCount is one of two counters shared by all patients, so two patients failing once each use
// up two retries. A retry is allowed while the count is below kRetries; the next failure after
// that gives up. Starting from the upload means that a failed link also gets a new file and a new
// record.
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
  // Several patients can fail in one signing, but only the first cause is shown. The chains of the
  // others keep running.
  if (reportedError_) return;
  reportedError_ = true;
  services_.notice.showSigError(cause);
}

}  // namespace qmv::scenes::signature
