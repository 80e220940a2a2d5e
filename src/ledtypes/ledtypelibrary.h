#pragma once
// What the LED type windows do with files and the published list, without
// any window: reading a chosen list file or a downloaded text into rows (with
// the message the user gets when that fails), turning rows into the
// application's records, writing rows as a list file, and the address of the
// published list.

#include "core/ledtype.h"
#include "core/ledtypefile.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace tessaly {

// Import reads no list file larger than this.
inline constexpr qint64 kMaxLedTypeFileBytes = 4 * 1024 * 1024;
// The download stops past this many bytes.
inline constexpr qint64 kMaxLedTypeDownloadBytes = 1024 * 1024;

// Rows read from a file or a text, or the message that says why not.
struct LedTypeRead
{
    bool ok = false;
    QList<LedTypeRow> rows;
    QString message;     // "XML Error.", "Not a LEDList XML file." ...
    QString explanation; // the cause: parser position, root name, file error
};

// The editor's import: the file at path, whole, as an LED type list.
LedTypeRead readLedTypeFile(const QString &path);
// The cloud window's reader: a downloaded text.
LedTypeRead readDownloadedLedTypes(const QByteArray &text);

// The commit: one new record per row (texts as they stand, numbers by Val).
LedTypeList ledTypesFromRows(const QList<LedTypeRow> &rows);
// The rows an editor opens with.
QList<LedTypeRow> rowsFromLedTypes(const LedTypeList &types);

// Writes rows as a list file at path, whole or not at all. On failure answers
// false and sets error to the reason.
bool writeLedTypeFile(const QString &path, const QList<LedTypeRow> &rows, const QString &version,
                      QString *error);

// The fixed path of the published list, percent-encoded as it is sent.
inline QString cloudListPath() { return QStringLiteral("/Tessaly%20Installers/LEDType.lts"); }

// The address of the published list from the cloudHost setting: "host",
// "host:port" or "http(s)://host[:port]" (a bare host is plain HTTP on port
// 80). Anything else (a path, a query, a user name, another scheme) is
// refused with a reason.
struct CloudAddress
{
    QUrl url;      // valid when error is empty
    QString error; // why the setting gives no address
    bool empty = false; // the setting is empty
};
CloudAddress cloudListAddress(const QString &hostSetting);

// The cloudHost preference (its default is the build's host).
QString cloudHostSetting();

} // namespace tessaly
