#pragma once
// One asynchronous GET of the published LED type list. It ends in finished()
// with the whole body, or with the cause in words: no server, unknown host,
// time-out, an HTTP status other than success, a body over the size cap.
// abort() ends it silently.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QNetworkReply>

class QNetworkAccessManager;

namespace tessaly {

class LedTypeFetch : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        bool ok = false;
        QByteArray body; // the whole body when ok
        QString cause;   // why not, when not ok
    };

    explicit LedTypeFetch(QObject *parent = nullptr);
    ~LedTypeFetch() override;

    // Seconds without data after which the request gives up (15 by default).
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    // Bytes of body after which the request gives up.
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }

    // Sends the request; a request still running is aborted first.
    void start(const QUrl &url);
    // Ends a running request without a finished() signal.
    void abort();
    bool isRunning() const { return m_reply != nullptr; }

signals:
    void finished(const tessaly::LedTypeFetch::Result &result);

private:
    void onReadyRead();
    void onMetaData();
    void onFinished();
    void fail(const QString &cause);

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    QString m_cause; // set when this object cut the transfer short
    int m_timeoutMs = 15000;
    qint64 m_maxBytes = 1024 * 1024;
};

} // namespace tessaly
