#pragma once
// The baselines' bare fetch: a GET on a fresh QTcpSocket (or QSslSocket) with nothing of
// the page fetch's own, waiting as the fetch waits.

#include <QByteArray>
#include <QString>

namespace marovia::bench {

// The request as the page fetch writes it, for the target on host:port.
QByteArray bareRequest(const QString& hostPort, const QByteArray& target);

// Writes the request once the connection (or the handshake) is up and reads the answer
// until its Content-Length, the thread waiting in processEvents(WaitForMoreEvents). The
// body's size, or -1.
qsizetype bareGet(bool tls, quint16 port, const QByteArray& request);

} // namespace marovia::bench
