/*
 * Keeps the preferences as one JSON object in memory, backed by a file in the data folder. Load
 * sets the file path and must run before Save, which refuses without one. When Load meets a file
 * it cannot use, keepUnreadableFile either makes a copy or bars later saves. Get and Set work on
 * memory alone, Get also storing defaults, so changes reach the disk with the next Save. The
 * module functions at the end own the one shared Prefs object.
 */
#include "core/prefs.h"

#include <algorithm>
#include <climits>

#include "core/datafolder.h"
#include "core/debuglog.h"
#include "core/platform.h"
#include "core/safefile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

namespace tessaly {

Prefs::Prefs(const QString &appName)
    : m_appName(appName)
{
}

// Answers false both on a first start and for an unusable file; only the second leaves a backup
// path or the bar against saving. The values in memory are replaced only when it answers true.
bool Prefs::Load()
{
    const QString folder = dataFolderPath();
    qDebug().noquote() << "Loaded Prefs from" << QDir::toNativeSeparators(folder);
    QDir().mkpath(folder);
    m_file = QDir(folder).filePath(m_appName + QStringLiteral(".pref"));
    // Both marks are cleared so that a repeated Load is judged by the file as it is now.
    m_keepFile = false;
    m_backupPath.clear();
    // A link to a file that is not there yet (a dotfile manager's) is a
    // first start too: Save creates the file it names.
    if (!QFileInfo::exists(m_file))
        return false;
    QFile f(m_file);
    QString why;
    if (!openRegularFile(f, &why)) {
        keepUnreadableFile(QStringLiteral("could not be read: ") + why);
        return false;
    }
    const QByteArray text = f.readAll().trimmed();
    // readAll returns what it got before a failure, so the error is checked before parsing; a
    // partial text must not pass for the whole file.
    if (f.error() != QFileDevice::NoError) {
        keepUnreadableFile(QStringLiteral("could not be read: ") + f.errorString());
        return false;
    }
    // A blank file counts as an empty set of preferences; the JSON parser would report it as an
    // error.
    if (text.isEmpty()) {
        m_values = QJsonObject();
        return true;
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError) {
        keepUnreadableFile(QStringLiteral("is not valid JSON: ") + err.errorString());
        return false;
    }
    if (!doc.isObject()) {
        keepUnreadableFile(QStringLiteral("does not hold a JSON object"));
        return false;
    }
    m_values = doc.object();
    return true;
}

void Prefs::keepUnreadableFile(const QString &reason)
{
    // The file is not ours to lose: keep a copy before the next Save replaces
    // it, and refuse to replace it at all when no copy could be made.
    m_backupPath = keepBackupCopy(m_file);
    if (m_backupPath.isEmpty()) {
        m_keepFile = true;
        const QString line = QStringLiteral("Preference file ") + reason
            + QStringLiteral("; no copy could be made, so it will not be replaced: ") + m_file;
        qWarning().noquote() << line;
        debugLog(line);
    } else {
        const QString line = QStringLiteral("Preference file ") + reason
            + QStringLiteral("; kept a copy as ") + m_backupPath;
        qWarning().noquote() << line;
        debugLog(line);
    }
}

bool Prefs::Save(QString *error)
{
    // m_keepFile is set when an unusable file could not be copied. It holds until the next Load,
    // so the only copy of the user's file is not overwritten.
    if (m_file.isEmpty() || m_keepFile) {
        if (error)
            *error = m_file.isEmpty()
                ? QStringLiteral("The preferences were never loaded.")
                : unreadFileKeptExplanation(m_file);
        return false;
    }
    const QByteArray text = QJsonDocument(m_values).toJson(QJsonDocument::Indented);
    QString why;
    if (writeFileWhole(m_file, text, &why))
        return true;
    if (error)
        *error = failedFileExplanation(m_file, why);
    return false;
}

// Reading can change the store: a missing key is inserted with its default, and the next Save
// writes it. An unknown key is stored as an empty text, yet this first call answers an invalid
// QVariant; later calls answer the empty text. toInt, toBool and toText give the same result for
// both.
QVariant Prefs::Get(const QString &key)
{
    if (m_values.contains(key))
        return m_values.value(key).toVariant();
    // Some numbers are held as text here ("25") and others as numbers, so callers should convert
    // with toInt, toBool or toText and not rely on the stored type.
    static const QList<QPair<QString, QJsonValue>> defaults = {
        {QStringLiteral("halfTilePos"), true},
        {QStringLiteral("gridStats"), false},
        {QStringLiteral("omitWeight"), true},
        {QStringLiteral("icon"), QStringLiteral("1")},
        {QStringLiteral("AEframerate"), QStringLiteral("25")},
        {QStringLiteral("CustomColour"),
         QStringLiteral("&c3F3F3F00,&c118AD400,&c82258500 ,&cD6222E00,&cF16C1A00 ,&cF8AA1F00,&c52B13700 ,&c00000000")},
        {QStringLiteral("FirstRun"), true},
        {QStringLiteral("maskOffset"), 0},
        {QStringLiteral("cloudHost"), QStringLiteral(TESSALY_CLOUD_HOST)},
    };
    for (const auto &d : defaults) {
        if (d.first == key) {
            m_values.insert(key, d.second);
            return d.second.toVariant();
        }
    }
    m_values.insert(key, QString());
    debugLog(QStringLiteral("Preference value '") + key + QStringLiteral("' does not exist. Created"));
    return QVariant();
}

void Prefs::Set(const QString &key, const QVariant &value)
{
    m_values.insert(key, QJsonValue::fromVariant(value));
}

// Follows the type the value happens to have: true gives 1, the text "12abc" gives 12 through
// ValInt, and 2.7 gives 2.
int Prefs::toInt(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QString:
        return ValInt(v.toString());
    case QMetaType::Double:
        return truncToInt(v.toDouble());
    case QMetaType::LongLong: // whole numbers of a JSON file, beyond int held at its ends
        return int(std::clamp<qint64>(v.toLongLong(), INT_MIN, INT_MAX));
    case QMetaType::ULongLong:
        // An unsigned value cannot fall below the int range, so only the upper end is held.
        return int(std::min<quint64>(v.toULongLong(), INT_MAX));
    default:
        return v.isValid() ? v.toInt() : 0;
    }
}

bool Prefs::toBool(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (sameText(s, QStringLiteral("true")))
            return true;
        // Other texts count as numbers: "1" and "-1" are true, while "false", "yes" and the empty
        // text read as 0 and are false.
        return Val(s) != 0;
    }
    default:
        return v.isValid() && v.toDouble() != 0;
    }
}

QString Prefs::toText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        // toBool reads these words back, as it ignores letter case.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return Str(v.toDouble());
    default:
        return v.isValid() ? v.toString() : QString();
    }
}

namespace PreferencesModule {
namespace {
// The static lives inside the function, so it is built on first use and does not depend on the
// order in which globals are set up. The reference lets the functions below replace or clear the
// object.
std::unique_ptr<Prefs> &store()
{
    static std::unique_ptr<Prefs> s;
    return s;
}
} // namespace

// Creates an empty store without reading the file; Load is a separate step. A second call destroys
// the earlier object, and pointers taken from Preferences before it become invalid.
void Initialize(const QString &name)
{
    store() = std::make_unique<Prefs>(name);
}

// Null before Initialize and after Reset. The module keeps ownership, so callers must not delete
// the object.
Prefs *Preferences()
{
    return store().get();
}

void Reset()
{
    store().reset();
}
} // namespace PreferencesModule

} // namespace tessaly
