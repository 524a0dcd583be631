/*
 * Relays HTTP requests from local clients to a target server and bends the answers on the way
 * back. A new connection goes to take(), which gathers bytes until the request head is complete,
 * and passOn() then asks the target and writes the answer according to the current fault. It all
 * runs in signal handlers, so nothing moves unless the Qt event loop runs. The target is asked
 * under every fault, and its last answer per path and query is kept for when it cannot be reached.
 */
#include "support/scripted_directory.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <map>

#include "engine/qt/qt_application.h"

namespace qmv::testing {

namespace {

// The announced length is separate from the body so that a caller can promise more bytes than it
// sends, as CutOff does.
QByteArray httpAnswer(int status, const QByteArray& reason, const QByteArray& body,
                      qsizetype announcedLength) {
  return "HTTP/1.1 " + QByteArray::number(status) + " " + reason +
         "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
         QByteArray::number(announcedLength) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

struct ScriptedDirectory::Parts {
  QUrl target;
  QTcpServer server;
  QNetworkAccessManager upstream;
  Fault fault = Fault::None;
  int delayMs = 0;
  int requests = 0;
  // Each connection's request bytes until its head is complete.
  std::map<QTcpSocket*, QByteArray> heads;
  // The real directory's last answer to each request, which stands in while it is down.
  std::map<QByteArray, std::pair<int, QByteArray>> lastAnswers;

  void take(QTcpSocket* socket) {
    socket->setParent(&server);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
      heads.erase(socket);
      socket->deleteLater();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
      QByteArray& head = heads[socket];
      head += socket->readAll();
      // A head may arrive in several pieces; the blank line marks its end, and until then the
      // bytes wait in `heads`.
      if (!head.contains("\r\n\r\n")) return;
      const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
      head.clear();
      // "GET /a?b=1 HTTP/1.1" splits into three parts, the second being the path; with fewer than
      // two there is nothing to pass on, and the request is not counted.
      if (requestLine.size() < 2) return socket->disconnectFromHost();
      ++requests;
      passOn(socket, requestLine[1]);
    });
  }

  void passOn(QTcpSocket* socket, const QByteArray& pathAndQuery) {
    // Dropping the leading slash makes the path relative, so it resolves below the target's own
    // path instead of replacing it.
    QNetworkReply* reply =
        upstream.get(QNetworkRequest(target.resolved(QUrl::fromEncoded(pathAndQuery.mid(1)))));
    QPointer<QTcpSocket> client(socket);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, client, pathAndQuery] {
      reply->deleteLater();
      const QVariant answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
      // The status is valid once the target has answered over HTTP, even with an error such as
      // 404. When the connection fails it is not, and the stored answer stays as it was.
      if (answered.isValid()) lastAnswers[pathAndQuery] = {answered.toInt(), reply->readAll()};
      const auto last = lastAnswers.find(pathAndQuery);
      if (last == lastAnswers.end()) {
        // Without any answer to fall back on, the client sees a broken connection, whatever the
        // fault.
        if (client) client->abort();
        return;
      }
      const auto [status, body] = last->second;
      // The fault is read when the target's reply finishes, not when the request came in, and
      // copied, so a later setFault() does not change an answer already being held back.
      const Fault now = fault;
      const int delay = delayMs;
      auto answer = [now, status, body, client] {
        if (!client) return;
        switch (now) {
          case Fault::ServerError:
            client->write(httpAnswer(500, "Internal Server Error",
                                     "<html><body>500 Internal Server Error</body></html>", 51));
            break;
          case Fault::CutOff:
            client->write(httpAnswer(status, "OK", body.left(body.size() / 2), body.size()));
            break;
          case Fault::NotXml:
            client->write(httpAnswer(200, "OK", "Service Unavailable", 19));
            break;
          case Fault::None:
          case Fault::Slow:
            client->write(httpAnswer(status, "OK", body, body.size()));
            break;
        }
        client->disconnectFromHost();
      };
      if (now == Fault::Slow) {
        QTimer::singleShot(delay, client, answer);
      } else {
        answer();
      }
    });
  }
};

ScriptedDirectory::ScriptedDirectory(const std::string& targetUrl, int port)
    : parts_(std::make_unique<Parts>()) {
  engine::ensureQtApplication();
  parts_->target = QUrl(QString::fromStdString(targetUrl));
  parts_->server.listen(QHostAddress::LocalHost, static_cast<quint16>(port));
  QObject::connect(&parts_->server, &QTcpServer::newConnection, &parts_->server, [this] {
    while (QTcpSocket* socket = parts_->server.nextPendingConnection()) parts_->take(socket);
  });
}

ScriptedDirectory::~ScriptedDirectory() = default;

std::string ScriptedDirectory::url() const {
  return "http://127.0.0.1:" + std::to_string(parts_->server.serverPort()) + "/";
}

void ScriptedDirectory::setFault(Fault fault, int delayMs) {
  parts_->fault = fault;
  parts_->delayMs = delayMs;
}

int ScriptedDirectory::requests() const { return parts_->requests; }

}  // namespace qmv::testing
