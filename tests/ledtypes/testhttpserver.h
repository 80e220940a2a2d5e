/*
 * Accepts connections on the event loop of the thread that runs the test, gathers the bytes of
 * each socket until a blank line ends the request head, notes the request line, then writes the
 * prepared response and closes, or leaves the connection open. A test calls listen() before it
 * reads port(), and answer() or staySilent() before the request arrives, because the mode is
 * looked up only once the head is complete. Without either call the reply is a 200 with an empty
 * body.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for the download tests: it answers every
// request with the response it is set up for, or stays silent, and records
// the request lines it received.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class TestHttpServer : public QObject
{
public:
    enum class Mode { Answer, Silent };

    TestHttpServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                m_sockets.append(s);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    // Port 0 lets the system pick a free port, so port() is meaningful only after this has
    // returned true.
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    // "127.0.0.1:<port>", the form of the cloudHost setting.
    QString hostSetting() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

    void answer(int status, const QByteArray &body, bool withLength = true,
                const QByteArray &reason = QByteArray())
    {
        m_mode = Mode::Answer;
        m_status = status;
        m_body = body;
        m_withLength = withLength;
        m_reason = reason;
    }
    void staySilent() { m_mode = Mode::Silent; }

    // "GET /path HTTP/1.1" lines, in the order received.
    QList<QByteArray> requests;

private:
    void onData(QTcpSocket *s)
    {
        // A request head may come in several pieces, so the bytes are kept per socket until the
        // blank line is there.
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0 || buf.isEmpty())
            return;
        requests.append(buf.left(buf.indexOf("\r\n")));
        buf.clear();
        if (m_mode == Mode::Silent)
            return;
        QByteArray reason = m_reason;
        if (reason.isEmpty())
            reason = m_status == 200 ? "OK" : m_status == 404 ? "Not Found" : "Status";
        QByteArray head = "HTTP/1.1 " + QByteArray::number(m_status) + " " + reason + "\r\n";
        head += "Content-Type: application/xml\r\nConnection: close\r\n";
        // Without the length a client learns where the body ends only from the closing of the
        // connection.
        if (m_withLength)
            head += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
        head += "\r\n";
        s->write(head);
        s->write(m_body);
        // The socket closes only after its pending bytes are written, so a large body is not cut
        // off here.
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    Mode m_mode = Mode::Answer;
    int m_status = 200;
    QByteArray m_body;
    QByteArray m_reason;
    bool m_withLength = true;
};
