#pragma once
// The places a save cannot be written to, for the tests of the writers: a
// full disk that holds the old file, or a pipe or a device (or a link to
// one) in the file's place. Both stand on a small disk of the test's own
// (fulldisk.h), which is filled only for the full disk.

#include "fulldisk.h"
#include "specialfiles.h"

#include <QFile>
#include <QTest>

#include <initializer_list>
#include <memory>

inline const QString NoSpaceReason = QStringLiteral("No space left on device");
inline const QString NotPlainReason = QStringLiteral("It is not a plain file; a pipe or a device is never written over");

// Adds the columns subjectColumn, "place" and "reason", and a row for each
// subject in each place: "full disk" and the special kinds.
inline void addUnwritablePlaceRows(const char *subjectColumn, std::initializer_list<const char *> subjects)
{
    QTest::addColumn<QString>(subjectColumn);
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("reason");
    for (const char *subject : subjects) {
        QTest::addRow("%s, full disk", subject) << subject << "full disk" << NoSpaceReason;
        for (SpecialKind kind : allSpecialKinds)
            QTest::addRow("%s, %s", subject, specialKindName(kind)) << subject << specialKindName(kind) << NotPlainReason;
    }
}

class UnwritablePlace
{
public:
    // The file name in place (a row's "place"); old is what the file holds
    // on the full disk.
    UnwritablePlace(const QString &place, const QString &name, const QByteArray &old)
        : m_old(old)
    {
        if (!m_disk.ok()) {
            m_error = m_disk.error();
            return;
        }
        m_path = m_disk.filePath(name);
        if (place == QStringLiteral("full disk")) {
            QFile f(m_path);
            if (!f.open(QIODevice::WriteOnly) || f.write(old) != old.size()) {
                m_error = f.errorString();
                return;
            }
            f.close();
            m_ok = m_disk.fill();
            m_error = m_disk.error();
            return;
        }
        for (SpecialKind kind : allSpecialKinds) {
            if (place == QLatin1String(specialKindName(kind)))
                m_special = std::make_unique<SpecialFile>(m_path, kind);
        }
        m_ok = m_special && m_special->ok();
        m_error = QStringLiteral("no ") + place + QStringLiteral(" could be made");
    }

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString filePath() const { return m_path; }
    QString folder() const { return m_disk.path(); }
    // The old file holds what it held, or the special file is still there
    // and was never opened.
    bool untouched() const
    {
        if (m_special)
            return m_special->stillThere() && !m_special->wasOpened();
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) && f.readAll() == m_old;
    }

private:
    FullDisk m_disk;
    QString m_path;
    QByteArray m_old;
    std::unique_ptr<SpecialFile> m_special;
    bool m_ok = false;
    QString m_error;
};
