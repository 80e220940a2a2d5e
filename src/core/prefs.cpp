#include "core/prefs.h"

#include "core/datafolder.h"
#include "core/debuglog.h"
#include "core/platform.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

namespace tessaly {

Prefs::Prefs(const QString &appName)
    : m_appName(appName)
{
}

bool Prefs::Load()
{
    const QString folder = dataFolderPath();
    qDebug().noquote() << "Loaded Prefs from" << folder;
    QDir().mkpath(folder);
    m_file = QDir(folder).filePath(m_appName + QStringLiteral(".pref"));
    QFile f(m_file);
    if (!f.exists())
        return false;
    if (!f.open(QIODevice::ReadOnly)) {
        debugLog(QStringLiteral("Preference file could not be read: ") + m_file);
        return false;
    }
    const QByteArray text = f.readAll().trimmed();
    if (text.isEmpty()) {
        m_values = QJsonObject();
        return true;
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    m_values = doc.object();
    return true;
}

bool Prefs::Save()
{
    if (m_file.isEmpty())
        return false;
    QSaveFile f(m_file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = QJsonDocument(m_values).toJson(QJsonDocument::Indented);
    if (f.write(text) != text.size())
        return false;
    return f.commit();
}

QVariant Prefs::Get(const QString &key)
{
    if (m_values.contains(key))
        return m_values.value(key).toVariant();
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

int Prefs::toInt(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QString:
        return ValInt(v.toString());
    case QMetaType::Double:
        return truncToInt(v.toDouble());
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
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return Str(v.toDouble());
    default:
        return v.isValid() ? v.toString() : QString();
    }
}

namespace PreferencesModule {
namespace {
std::unique_ptr<Prefs> &store()
{
    static std::unique_ptr<Prefs> s;
    return s;
}
} // namespace

void Initialize(const QString &name)
{
    store() = std::make_unique<Prefs>(name);
}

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
