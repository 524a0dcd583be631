/*
 * Sends requests through a QNetworkAccessManager and reports them as HttpEvent callbacks run under
 * the loop's guard. Each request stays in pending_ under its id from send() until finish() takes
 * it out, whether the reply completed, failed or was aborted by cancel(). The signal handlers
 * carry the id rather than the entry and look it up again, so a signal for a request no longer
 * there does nothing.
 */
#include "engine/qt/network_module/qt_http.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "engine/files.h"
#include "engine/log.h"

namespace qmv::engine {

QtHttp::QtHttp(Loop& loop, int timeoutMs)
    : loop_(loop), timeoutMs_(timeoutMs), manager_(std::make_unique<QNetworkAccessManager>()) {}

QtHttp::~QtHttp() {
  for (auto& [id, pending] : pending_) {
    // Disconnected first, since abort() emits finished, which would otherwise call finish() and
    // erase from the map being walked.
    pending.reply->disconnect();
    pending.reply->abort();
    pending.reply->deleteLater();
  }
}

RequestId QtHttp::send(HttpRequest request, OnEvent onEvent) {
  const RequestId id = nextId_++;
  QNetworkRequest qrequest(QUrl::fromEncoded(QByteArray::fromStdString(request.url)));
  for (const auto& [name, value] : request.headers) {
    qrequest.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  }
  qrequest.setTransferTimeout(timeoutMs_);
  const QByteArray body = QByteArray::fromStdString(request.body);
  const QByteArray method = QByteArray::fromStdString(request.method);

  QNetworkReply* reply = nullptr;
  if (method == "GET") {
    reply = manager_->get(qrequest);
  } else if (method == "DELETE" && body.isEmpty()) {
    // deleteResource() takes no body, so a DELETE that has one goes through sendCustomRequest()
    // below.
    reply = manager_->deleteResource(qrequest);
  } else {
    reply = manager_->sendCustomRequest(qrequest, method, body);
  }

  if (request.reportProgress) {
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                     [this, id](qint64 sent, qint64 total) {
                       auto it = pending_.find(id);
                       if (it == pending_.end() || !it->second.onEvent) return;
                       HttpEvent event;
                       event.kind = HttpEvent::Kind::Progress;
                       event.id = id;
                       event.bytesTransferred = sent;
                       event.bytesTotal = total;
                       loop_.guard([&] { it->second.onEvent(event); });
                     });
  }
  QObject::connect(reply, &QNetworkReply::finished, reply, [this, id]() { finish(id); });
  pending_.emplace(id, Pending{reply, std::move(request.downloadPath), std::move(onEvent)});
  return id;
}

void QtHttp::cancel(RequestId id) {
  auto it = pending_.find(id);
  if (it != pending_.end()) it->second.reply->abort();  // ends in finish() as a network error
}

void QtHttp::finish(RequestId id) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  // Taken out of the map before the callback runs, so that a cancel() of this id from inside it
  // finds nothing.
  Pending pending = std::move(it->second);
  pending_.erase(it);
  QNetworkReply* reply = pending.reply;
  // Deferred, because this runs inside the reply's own finished signal.
  reply->deleteLater();

  HttpEvent event;
  event.kind = HttpEvent::Kind::Ended;
  event.id = id;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // An HTTP error status is still an answer; the absence of any answer is a network error, and so
  // is a transfer that broke off after the headers (the connection closed or timed out before the
  // whole body came): what arrived is not the answer.
  const QNetworkReply::NetworkError failure = reply->error();
  // Qt numbers connection errors below the proxy ones and HTTP status errors above them: a
  // time-out after a 200 counts as broken off, while a 404 with its body stays an answer.
  const bool brokeOff =
      failure != QNetworkReply::NoError && failure < QNetworkReply::ProxyConnectionRefusedError;
  event.networkError = !status.isValid() || brokeOff;
  event.status = status.isValid() ? status.toInt() : 0;
  if (event.networkError) event.errorText = reply->errorString().toStdString();
  for (const auto& [name, value] : reply->rawHeaderPairs()) {
    event.headers.emplace_back(name.toStdString(), value.toStdString());
  }
  const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();  // aborted: closed
  event.bytesTransferred = body.size();
  // Integer division lets 200 to 299 through, 204 / 100 being 2; the bytes of a 404 go into the
  // event's body instead and the download path is left alone.
  if (!pending.downloadPath.empty() && !event.networkError && event.status / 100 == 2) {
    if (!writeFileAtomically(pending.downloadPath,
                             std::string_view(body.constData(), body.size()))) {
      event.networkError = true;
      event.errorText = "could not write the downloaded file";
    }
  } else {
    event.body = body.toStdString();
  }
  if (pending.onEvent) loop_.guard([&] { pending.onEvent(event); });
}

}  // namespace qmv::engine
