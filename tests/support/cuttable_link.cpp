/*
 * Forwards bytes both ways between clients on a local port and the target server. Each accepted
 * client gets its own socket to the target, and both sockets hang under the listening server,
 * which is where a cut finds them. The port taken first is remembered, so the URL handed out stays
 * good after a mend.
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
};

namespace {

// Bytes that arrive before the far side is connected wait in the socket's write buffer, which
// Qt sends once the connection is made.
void pipe(QTcpSocket* from, QTcpSocket* to) {
  // With `to` as the context object, Qt drops these connections when `to` is destroyed, so no
  // lambda writes to a deleted socket.
  QObject::connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
  QObject::connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
  QObject::connect(from, &QTcpSocket::errorOccurred, to, [to] { to->abort(); });
}

}  // namespace

CuttableLink::CuttableLink(const std::string& targetUrl) : parts_(std::make_unique<Parts>()) {
  parts_->target = QUrl(QString::fromStdString(targetUrl));
  if (!parts_->server.listen(QHostAddress::LocalHost)) {
    throw std::runtime_error("the link found no free local port");
  }
  parts_->port = parts_->server.serverPort();
  QTcpServer& server = parts_->server;
  QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
    QTcpServer& server = parts_->server;
    while (QTcpSocket* near = server.nextPendingConnection()) {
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
  // Deletion goes through deleteLater, so the pointers in this list stay valid while one abort
  // also disconnects its partner.
  for (auto* socket : parts_->server.findChildren<QTcpSocket*>()) socket->abort();
}

void CuttableLink::mend() {
  // A server that is listening cannot listen again, so mending a link that was not cut does
  // nothing.
  if (parts_->server.isListening()) return;
  if (!parts_->server.listen(QHostAddress::LocalHost, parts_->port)) {
    throw std::runtime_error("the link could not take its port again");
  }
}

}  // namespace qmv::testing
