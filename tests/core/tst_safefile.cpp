// Opening files for reading and keeping copies of unread files: only plain
// files (or links to them) are ever read; pipes and devices are refused
// without being opened for reading, and never copied.
#include "core/safefile.h"

#include "specialfiles.h"
#include "unwritableplace.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace tessaly;

Q_DECLARE_METATYPE(SpecialKind)

class TestSafeFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }
    QStringList backups() const
    {
        return QDir(m_dir->path()).entryList({QStringLiteral("*.bak*")}, QDir::AllEntries | QDir::System);
    }
    static bool write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { setBackupCopyHook({}); }

    void plainFilesOpen_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("a plain file") << false;
        QTest::newRow("a link to a plain file") << true;
    }
    void plainFilesOpen()
    {
        QFETCH(bool, throughLink);
        QVERIFY(write(path(QStringLiteral("list.lts")), "<ledType/>"));
        QString name = path(QStringLiteral("list.lts"));
        if (throughLink) {
            name = path(QStringLiteral("link.lts"));
            QVERIFY(QFile::link(path(QStringLiteral("list.lts")), name));
        }
        QFile f(name);
        QString error;
        QVERIFY2(openRegularFile(f, &error), qPrintable(error));
        QCOMPARE(f.size(), 10);
        QCOMPARE(f.readAll(), QByteArray("<ledType/>"));
        QCOMPARE(keepBackupCopy(name), name + QStringLiteral(".bak"));
        QCOMPARE(read(name + QStringLiteral(".bak")), QByteArray("<ledType/>"));
    }

    void specialFilesAreRefused_data()
    {
        QTest::addColumn<SpecialKind>("kind");
        for (SpecialKind kind : allSpecialKinds)
            QTest::newRow(specialKindName(kind)) << kind;
    }
    void specialFilesAreRefused()
    {
        QFETCH(SpecialKind, kind);
        const QString name = path(QStringLiteral("Tessaly.pref"));
        SpecialFile special(name, kind);
        QVERIFY(special.ok());

        QFile f(name);
        QString error;
        QVERIFY(!openRegularFile(f, &error));
        QVERIFY(!f.isOpen());
        QCOMPARE(error, QStringLiteral("It is not a plain file; a pipe or a device is never read"));

        // No copy of it, and so it may not be written over.
        QCOMPARE(keepBackupCopy(name), QString());
        QVERIFY(!mayReplaceUnreadFile(name));
        QCOMPARE(backups(), QStringList());
        QVERIFY(!special.wasOpened());
        QVERIFY(special.stillThere());
    }

    void foldersAndMissingFilesAreRefused()
    {
        QFile folder(m_dir->path());
        QString error;
        QVERIFY(!openRegularFile(folder, &error));
        QCOMPARE(error, QStringLiteral("It is a folder"));
        QFile missing(path(QStringLiteral("missing.ty3")));
        QVERIFY(!openRegularFile(missing, &error));
        QCOMPARE(error, QStringLiteral("No such file or directory"));
    }

    void specialBackupIsPassedOver()
    {
        // A pipe where the copy would go: never compared with, the next name taken.
        const QString name = path(QStringLiteral("LEDType.lts"));
        QVERIFY(write(name, "not a list"));
        SpecialFile special(name + QStringLiteral(".bak"), SpecialKind::Pipe);
        QVERIFY(special.ok());
        QCOMPARE(keepBackupCopy(name), name + QStringLiteral(".bak2"));
        QCOMPARE(read(name + QStringLiteral(".bak2")), QByteArray("not a list"));
        QVERIFY(!special.wasOpened());
        QVERIFY(special.stillThere());
    }

    // A write that fails leaves the old file whole and says why, in the
    // system's words: a full disk (Qt's commit answers true when the last
    // buffered write fails), a pipe or a device in the file's place, and a
    // name that fits the file system but not the temporary name beside it
    // (the file is replaced the second time).
    void failedWritesKeepTheOldFile_data()
    {
        addUnwritablePlaceRows("writer", {"file", "picture"});
        for (const char *writer : {"file", "picture"})
            QTest::addRow("%s, 250-byte name saved again", writer)
                << writer << "long name" << QStringLiteral("File name too long");
        QTest::newRow("backup copy, full disk") << "backup copy" << "full disk" << QString();
    }
    void failedWritesKeepTheOldFile()
    {
        QFETCH(QString, writer);
        QFETCH(QString, place);
        QFETCH(QString, reason);
        QImage picture(40, 30, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        const auto save = [&](const QString &name, QString *error) {
            return writer == QStringLiteral("file") ? writeFileWhole(name, QByteArray(1200, 'n'), error)
                                                    : writeImageWhole(name, picture, error);
        };
        const QByteArray old = "the old bytes";
        QString error;
        if (place == QStringLiteral("long name")) {
            const QString name = path(QString(246, u'n') + QStringLiteral(".ty3"));
            QVERIFY2(save(name, &error), qPrintable(error));
            QVERIFY(write(name, old));
            QVERIFY(!save(name, &error));
            QCOMPARE(error, reason);
            QCOMPARE(read(name), old);
            return;
        }
        UnwritablePlace unwritable(place, QStringLiteral("Tessaly.pref"), old);
        QVERIFY2(unwritable.ok(), qPrintable(unwritable.error()));
        const QString name = unwritable.filePath();
        if (writer == QStringLiteral("backup copy")) {
            QCOMPARE(keepBackupCopy(name), QString());
            QVERIFY(!mayReplaceUnreadFile(name));
        } else {
            QVERIFY(!save(name, &error));
            QCOMPARE(error, reason);
        }
        QVERIFY(unwritable.untouched());
        // Nothing left behind: no copy, no temporary file.
        QStringList left = QDir(unwritable.folder()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        left.removeAll(QStringLiteral(".filler"));
        left.removeAll(QStringLiteral("Tessaly.pref.target"));
        QCOMPARE(left, QStringList{QStringLiteral("Tessaly.pref")});
    }

    void unreadFileIsReplacedOnlyWithACopy()
    {
        const QString name = path(QStringLiteral("LEDType.lts"));
        QVERIFY(mayReplaceUnreadFile(name)); // nothing there to lose
        QVERIFY(write(name, "unread"));
        int asked = 0;
        setBackupCopyHook([&asked](const QString &) {
            ++asked;
            return QString();
        });
        QVERIFY(!mayReplaceUnreadFile(name));
        QCOMPARE(asked, 1);
        QCOMPARE(backups(), QStringList());
        setBackupCopyHook({});
        QVERIFY(mayReplaceUnreadFile(name));
        QCOMPARE(read(name + QStringLiteral(".bak")), QByteArray("unread"));
        // The same copy serves again.
        QVERIFY(mayReplaceUnreadFile(name));
        QCOMPARE(backups(), QStringList{QStringLiteral("LEDType.lts.bak")});
    }
};

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
