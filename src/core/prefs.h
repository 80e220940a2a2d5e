#pragma once
// The preference store: key to value, kept as a JSON object in
// "<name>.pref" in the per-user data folder.

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <memory>

namespace tessaly {

class Prefs
{
public:
    explicit Prefs(const QString &appName);

    // Names the file (in the data folder, created when missing) and reads it.
    // True when a file was read and parsed.
    bool Load();
    // Writes the whole store, whole or not at all. False when Load never ran
    // or the file could not be written; error then tells the file and why.
    bool Save(QString *error = nullptr);

    // The value of key; a missing key is filled in with its default first
    // (or the empty text, logged once).
    QVariant Get(const QString &key);
    // Stores a value in memory.
    void Set(const QString &key, const QVariant &value);

    // Typed reads with the conversions readers rely on (empty -> 0 / false,
    // "True"/"False" texts, digit texts as numbers).
    int intValue(const QString &key) { return toInt(Get(key)); }
    bool boolValue(const QString &key) { return toBool(Get(key)); }
    QString textValue(const QString &key) { return toText(Get(key)); }

    static int toInt(const QVariant &v);
    static bool toBool(const QVariant &v);
    static QString toText(const QVariant &v);

    QString filePath() const { return m_file; }
    // The copy Load kept of a preference file it could not read or parse;
    // empty when there was none.
    QString backupPath() const { return m_backupPath; }
    // An unreadable file of which no copy could be made: it is left as it is.
    bool unreadableFileLeft() const { return m_keepFile; }
    bool contains(const QString &key) const { return m_values.contains(key); }
    const QJsonObject &values() const { return m_values; }

private:
    void keepUnreadableFile(const QString &reason);

    QString m_appName;
    QJsonObject m_values;
    QString m_file; // empty until Load has run
    QString m_backupPath;
    bool m_keepFile = false; // an unreadable file that could not be copied
};

namespace PreferencesModule {
// Creates the store, replacing an earlier one.
void Initialize(const QString &name);
// The global store; nullptr before Initialize.
Prefs *Preferences();
// Drops the store (tests).
void Reset();
} // namespace PreferencesModule

} // namespace tessaly
