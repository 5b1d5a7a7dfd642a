#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

// One plain HTTP/1.0 request to this machine, answered by a server in
// another thread.
struct HttpAnswer {
    int status = 0; // 0: no answer (nobody listens)
    QByteArray head, body;
};

inline HttpAnswer httpRequest(quint16 port, const QByteArray& method, const QByteArray& path,
                              const QByteArray& header = {}) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    HttpAnswer answer;
    if (!socket.waitForConnected(3000))
        return answer;
    socket.write(method + ' ' + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n" +
                 (header.isEmpty() ? QByteArray() : header + "\r\n") + "\r\n");
    // Read up to the end of the body its length names, or of the connection.
    QByteArray all;
    const auto complete = [&all] {
        const qsizetype split = all.indexOf("\r\n\r\n");
        if (split < 0)
            return false;
        const qsizetype at = all.toLower().indexOf("content-length:");
        if (at < 0 || at > split)
            return all.startsWith("HTTP/1.1 304") || all.startsWith("HTTP/1.0 304");
        const qsizetype end = all.indexOf("\r\n", at);
        return all.size() - split - 4 >= all.mid(at + 15, end - at - 15).trimmed().toLongLong();
    };
    while (!complete() && socket.state() == QAbstractSocket::ConnectedState &&
           socket.waitForReadyRead(3000))
        all += socket.readAll();
    const qsizetype split = all.indexOf("\r\n\r\n");
    answer.head = all.left(split);
    answer.body = split < 0 ? QByteArray() : all.mid(split + 4);
    answer.status = all.mid(9, 3).toInt();
    return answer;
}

inline HttpAnswer httpGet(quint16 port, const QByteArray& path) {
    return httpRequest(port, "GET", path);
}

// A port nobody listens on, for a server a test starts later. Taken below the
// system's range for the local ends of connections: a port from that range
// may meanwhile become the local end of a connection of a test running
// beside, and the server could not listen there.
inline quint16 freeServerPort() {
    static quint16 next = quint16(20000 + QCoreApplication::applicationPid() % 4000 * 2);
    for (int tries = 0; tries < 8000; ++tries) {
        next = next >= 31999 ? 20000 : next + 1;
        QTcpServer probe;
        if (probe.listen(QHostAddress::Any, next))
            return next;
    }
    return 0;
}
