/*
 * Reads and writes LED type lists as XML, converts between table rows and the application's types,
 * and builds the address of the cloud list. Files and downloaded texts share one parser and one
 * translation of its status into messages. Failures are returned as text for the caller to show,
 * and nothing is kept between calls.
 */
#include "ledtypes/ledtypelibrary.h"

#include "core/prefs.h"
#include "core/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tessaly {

namespace {

LedTypeRead fromContent(const LedTypeFileContent &c, const QString &wrongRootMessage)
{
    LedTypeRead out;
    switch (c.status) {
    case LedTypeFileContent::Status::Ok:
        out.ok = true;
        out.rows = c.rows;
        break;
    case LedTypeFileContent::Status::NotXml:
        out.message = QStringLiteral("XML Error.");
        // The parser may give no error text, so a general explanation stands in for it.
        out.explanation = c.error.isEmpty() ? QStringLiteral("The text holds no XML element.") : c.error;
        break;
    case LedTypeFileContent::Status::WrongRoot:
        out.message = wrongRootMessage;
        // The root name comes from the text being read, so it is cut to 200 characters to keep the
        // message short.
        out.explanation = QStringLiteral("The document begins with \"%1\", not with the element \"ledType\".")
                              .arg(c.rootName.left(200));
        break;
    }
    return out;
}

} // namespace

LedTypeRead readLedTypeFile(const QString &path)
{
    LedTypeRead out;
    // Set in advance for the early returns below, which then add just the explanation. A file that
    // is read completely gets its message from fromContent instead.
    out.message = QStringLiteral("The file could not be opened.");
    const QString shown = QDir::toNativeSeparators(path);
    QFile f(path);
    if (QFileInfo(path).isDir()) {
        out.explanation = shown + QStringLiteral(": is a folder.");
        return out;
    }
    QString why;
    if (!openRegularFile(f, &why)) {
        out.explanation = shown + QStringLiteral(": ") + why;
        return out;
    }
    // Turns a large file away before any of it is loaded.
    if (f.size() > kMaxLedTypeFileBytes) {
        out.explanation = shown + QStringLiteral(": the file is larger than 4 MiB; an LED type list is much smaller.");
        return out;
    }
    // Read one byte past the limit: a file that grows or reports no size is
    // held to the limit too.
    const QByteArray text = f.read(kMaxLedTypeFileBytes + 1);
    // A failed read can leave part of the text. Parsing that would blame the XML instead of naming
    // the read error.
    if (f.error() != QFileDevice::NoError) {
        out.explanation = shown + QStringLiteral(": ") + f.errorString();
        return out;
    }
    if (text.size() > kMaxLedTypeFileBytes) {
        out.explanation = shown + QStringLiteral(": the file is larger than 4 MiB; an LED type list is much smaller.");
        return out;
    }
    LedTypeRead r = fromContent(parseLedTypeList(text), QStringLiteral("Not a LEDList XML file."));
    if (!r.ok)
        r.explanation = shown + QStringLiteral(": ") + r.explanation;
    return r;
}

LedTypeRead readDownloadedLedTypes(const QByteArray &text)
{
    return fromContent(parseLedTypeList(text), QStringLiteral("Not an XML file."));
}

LedTypeList ledTypesFromRows(const QList<LedTypeRow> &rows)
{
    LedTypeList out;
    out.reserve(rows.size());
    // The order is kept, here and in rowsFromLedTypes, because the top row is the default type.
    for (const LedTypeRow &r : rows)
        out.append(ledTypeFromRow(r));
    return out;
}

QList<LedTypeRow> rowsFromLedTypes(const LedTypeList &types)
{
    QList<LedTypeRow> out;
    out.reserve(types.size());
    for (const ledType &t : types)
        out.append(rowFromLedType(t));
    return out;
}

bool writeLedTypeFile(const QString &path, const QList<LedTypeRow> &rows, const QString &version, QString *error)
{
    QString why;
    // The whole text is built before the file is touched, so a list that cannot be turned into
    // text leaves an existing file as it was.
    const QByteArray text = ledTypeListText(rows, version, &why);
    if (text.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    return writeFileWhole(path, text, error);
}

CloudAddress cloudListAddress(const QString &hostSetting)
{
    CloudAddress out;
    const QString setting = hostSetting.trimmed();
    if (setting.isEmpty()) {
        // Lets showCloud tell an unset address from an unusable one.
        out.empty = true;
        out.error = QStringLiteral("No download address is set.");
        return out;
    }
    const bool withScheme = setting.contains(QLatin1String("://"));
    // Without the prefix, "host:8080" would be taken as a scheme named host. StrictMode rejects
    // malformed text instead of repairing it.
    const QUrl url(withScheme ? setting : QStringLiteral("http://") + setting, QUrl::StrictMode);
    auto refuse = [&](const QString &why) {
        out.error = QStringLiteral("The download address \"%1\" is not usable: %2").arg(setting.left(200), why);
        return out;
    };
    if (!url.isValid())
        return refuse(url.errorString());
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return refuse(QStringLiteral("only http and https are used."));
    if (url.host().isEmpty())
        return refuse(QStringLiteral("it names no host."));
    if (!url.userInfo().isEmpty())
        return refuse(QStringLiteral("it may not hold a user name or password."));
    // "host", "host:8080" and "host/" pass; "host/list" and "host?x=1" are refused.
    if (!(url.path().isEmpty() || url.path() == QLatin1String("/")) || url.hasQuery() || url.hasFragment())
        return refuse(QStringLiteral("give the host (and port) only; the path is fixed."));
    QUrl full;
    full.setScheme(scheme);
    full.setHost(url.host());
    // port() is -1 when the setting names none, and setting -1 leaves the scheme's default port in
    // force.
    full.setPort(url.port());
    // Sent as it stands, spaces percent-encoded.
    full.setPath(cloudListPath(), QUrl::TolerantMode);
    out.url = full;
    return out;
}

QString cloudHostSetting()
{
    Prefs *prefs = PreferencesModule::Preferences();
    // The built-in host serves only when there is no preferences object. An empty preference is
    // passed on and reported by cloudListAddress as unset.
    return prefs ? prefs->textValue(QStringLiteral("cloudHost")) : QStringLiteral(TESSALY_CLOUD_HOST);
}

} // namespace tessaly
