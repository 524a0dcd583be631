/*
 * Passes TCP traffic between a loopback port and a target server, and can switch to refusing
 * connections or to answering them with a 503 page. The accept handler set up in the constructor
 * reads `unavailable` for each new connection and either pairs it with a socket to the target or
 * hands it to the canned answer. Every socket is a child of the server, which is how cutting finds
 * them all. The port is picked once and taken again after a cut, so a URL handed out earlier stays
 * good.
 */
#include "support/cuttable_link.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <stdexcept>

namespace qmv::testing {

struct CuttableLink::Parts {
  QUrl target;
  QTcpServer server;
  quint16 port = 0;  // kept while cut, to be taken again
  bool unavailable = false;

  void listenAgain() {
    if (server.isListening()) return;
    if (!server.listen(QHostAddress::LocalHost, port)) {
      throw std::runtime_error("the link could not take its port again");
    }
  }
};

namespace {

// Bytes that arrive before the far side is connected wait in the socket's write buffer, which
// Qt sends once the connection is made.
void pipe(QTcpSocket* from, QTcpSocket* to) {
  // The receiving socket is the context object, so Qt drops these connections when either socket
  // is destroyed and no lambda runs with a dangling pointer.
  QObject::connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
  QObject::connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
  QObject::connect(from, &QTcpSocket::errorOccurred, to, [to] { to->abort(); });
}

// Once the request's head has arrived, the proxy's answer; the body of a request is not awaited.
void answerAsUnavailable(QTcpSocket* near) {
  QObject::connect(near, &QTcpSocket::readyRead, near, [near] {
    // A head may arrive in pieces, so what came so far is kept on the socket until the blank line
    // shows up.
    const QByteArray head = near->property("head").toByteArray() + near->readAll();
    near->setProperty("head", head);
    if (!head.contains("\r\n\r\n") || near->property("answered").toBool()) return;
    // Bytes of a body can raise readyRead again; without this mark they would draw a second
    // answer.
    near->setProperty("answered", true);
    const QByteArray page =
        "<html><head><title>503 Service Unavailable</title></head>"
        "<body><h1>503 Service Unavailable</h1></body></html>";
    near->write(
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/html\r\n"
        "Content-Length: " +
        QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
    near->disconnectFromHost();
  });
}

}  // namespace

CuttableLink::CuttableLink(const std::string& targetUrl) : parts_(std::make_unique<Parts>()) {
  parts_->target = QUrl(QString::fromStdString(targetUrl));
  if (!parts_->server.listen(QHostAddress::LocalHost)) {
    throw std::runtime_error("the link found no free local port");
  }
  // Kept now because the server reports port 0 once it is closed.
  parts_->port = parts_->server.serverPort();
  QTcpServer& server = parts_->server;
  QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
    QTcpServer& server = parts_->server;
    while (QTcpSocket* near = server.nextPendingConnection()) {
      if (parts_->unavailable) {
        near->setParent(&server);
        QObject::connect(near, &QTcpSocket::disconnected, near, &QObject::deleteLater);
        answerAsUnavailable(near);
        continue;
      }
      auto* far = new QTcpSocket(&server);
      near->setParent(&server);
      pipe(near, far);
      pipe(far, near);
      QObject::connect(near, &QTcpSocket::disconnected, near, &QObject::deleteLater);
      QObject::connect(far, &QTcpSocket::disconnected, far, &QObject::deleteLater);
      far->connectToHost(parts_->target.host(), static_cast<quint16>(parts_->target.port()));
    }
  });
}

CuttableLink::~CuttableLink() { cut(); }

std::string CuttableLink::url() const {
  QUrl own = parts_->target;
  own.setPort(parts_->port);
  return own.toString().toStdString();
}

void CuttableLink::cut() {
  parts_->server.close();
  for (auto* socket : parts_->server.findChildren<QTcpSocket*>()) socket->abort();
}

void CuttableLink::answerUnavailable() {
  for (auto* socket : parts_->server.findChildren<QTcpSocket*>()) socket->abort();
  parts_->listenAgain();
  // New connections are reported through the event loop, so none is handled between listening
  // again and this line.
  parts_->unavailable = true;
}

void CuttableLink::mend() {
  parts_->listenAgain();
  parts_->unavailable = false;
}

}  // namespace qmv::testing
