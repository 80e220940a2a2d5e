/*
 * Runs one GET request at a time, gathers its body up to a size cap and reports the outcome in one
 * signal. m_reply marks the running request: start sets it, abort and onFinished clear it, and the
 * handlers return at once when it is null. A limit that cuts the transfer short leaves its text in
 * m_cause, which onFinished prefers to the error that the abort puts on the reply.
 */
#include "ledtypes/ledtypefetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tessaly {

LedTypeFetch::LedTypeFetch(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
}

LedTypeFetch::~LedTypeFetch()
{
    abort();
}

void LedTypeFetch::start(const QUrl &url)
{
    abort();
    m_body.clear();
    m_cause.clear();
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    // Redirects only to the same or a safer scheme.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &LedTypeFetch::onReadyRead);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &LedTypeFetch::onMetaData);
    connect(m_reply, &QNetworkReply::finished, this, &LedTypeFetch::onFinished);
}

void LedTypeFetch::abort()
{
    if (!m_reply)
        return;
    // QNetworkReply::abort() emits finished(), so the member is cleared and the signals are cut
    // first; otherwise onFinished would report a request meant to end silently.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void LedTypeFetch::fail(const QString &cause)
{
    if (!m_reply)
        return;
    // The cause must be stored before abort(), which can run onFinished before it returns.
    m_cause = cause;
    m_reply->abort(); // finished() follows, and reports m_cause
}

void LedTypeFetch::onMetaData()
{
    if (!m_reply || !m_cause.isEmpty())
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // Refuses an oversized list before its body arrives. Without an announced length, the count in
    // onReadyRead does the work.
    if (length.isValid() && length.toLongLong() > m_maxBytes)
        fail(QStringLiteral("The list is larger than %1 KiB (the server announced %2 bytes).")
                 .arg(m_maxBytes / 1024)
                 .arg(length.toLongLong()));
}

void LedTypeFetch::onReadyRead()
{
    if (!m_reply || !m_cause.isEmpty() || !m_reply->isOpen())
        return;
    // A missing status attribute reads as 0, which is let through here and judged in onFinished.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && (status < 200 || status > 299)) {
        // An error page is never read.
        m_reply->read(m_reply->bytesAvailable());
        return;
    }
    // Asks for one byte more than the cap allows: with a cap of 1000 and 990 bytes held, up to 11
    // are read, and a total of 1001 proves the list too large.
    m_body += m_reply->read(m_maxBytes + 1 - m_body.size());
    if (m_body.size() > m_maxBytes)
        fail(QStringLiteral("The list is larger than %1 KiB.").arg(m_maxBytes / 1024));
}

void LedTypeFetch::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Collects bytes still waiting in the reply, so m_reply may be cleared only afterwards. This
    // last read can also exceed the cap and set m_cause.
    if (m_cause.isEmpty())
        onReadyRead();
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();

    Result r;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!m_cause.isEmpty()) {
        r.cause = m_cause;
    } else if (status != 0 && (status < 200 || status > 299)) {
        QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        if (status == 404)
            reason = QStringLiteral("not found");
        r.cause = QStringLiteral("The server answered %1%2.")
                      .arg(status)
                      .arg(reason.isEmpty() ? QString() : QStringLiteral(" (") + reason.left(100) + QLatin1Char(')'));
    } else if (reply->error() == QNetworkReply::OperationCanceledError
               || reply->error() == QNetworkReply::TimeoutError) {
        // Qt reports its transfer time-out as a cancelled operation. Cancellations made by fail()
        // were already caught by the m_cause branch.
        r.cause = QStringLiteral("No answer came for %1 seconds.").arg(m_timeoutMs / 1000.0);
    } else if (reply->error() != QNetworkReply::NoError) {
        r.cause = reply->errorString();
    } else if (status == 0 && reply->url().scheme().startsWith(QLatin1String("http"))) {
        r.cause = QStringLiteral("The server sent no HTTP answer.");
    } else {
        r.ok = true;
        r.body = m_body;
    }
    // State is reset before the signal, so a receiver may call start() at once.
    m_body.clear();
    m_cause.clear();
    emit finished(r);
}

} // namespace tessaly
