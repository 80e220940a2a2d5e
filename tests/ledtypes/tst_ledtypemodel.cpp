/*
 * Tests the table model of LED types together with the functions around it: the conversion between
 * rows and committed types, reading and writing list files, and turning the cloud host setting
 * into an address. The model tests fill a model through rowsOf(), do one operation and compare the
 * order through names(), since the second cell alone tells the rows apart. File tests work in a
 * temporary folder. Only the last test changes process-wide settings, and it puts them back before
 * it ends.
 */
#include "core/datafolder.h"
#include "core/prefs.h"
#include "ledtypes/ledtypelibrary.h"
#include "ledtypes/ledtypemodel.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tessaly;

namespace {

// Only cell 1 differs between the rows made here, which is what lets names() stand for whole rows.
// All nine cells are given, so rows can also be compared as a whole, as addAndTicks() does.
LedTypeRow named(const QString &pn)
{
    return {QStringLiteral("M"), pn, QStringLiteral("64"), QStringLiteral("64"), QString(), QString(),
            QString(),           QString(), QString()};
}

QStringList names(const LedTypeModel &m)
{
    QStringList out;
    for (const LedTypeRow &r : m.rows())
        out << r[1];
    return out;
}

QList<LedTypeRow> rowsOf(const QStringList &pns)
{
    QList<LedTypeRow> out;
    for (const QString &pn : pns)
        out << named(pn);
    return out;
}

} // namespace

class TestLedTypeModel : public QObject
{
    Q_OBJECT

private slots:
    void makeDefault_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("answer");
        // The chosen row is lifted out and put on top, not swapped with the first: A B C D E with
        // row 3 gives D A B C E, and the others keep their order.
        QTest::newRow("row 3 goes to the top") << 3 << QStringList{"D", "A", "B", "C", "E"} << true;
        QTest::newRow("last row") << 4 << QStringList{"E", "A", "B", "C", "D"} << true;
        // The first row is a valid choice, so the answer is true although nothing moves; -1 and 5
        // name no row and give false.
        QTest::newRow("row 0 stays") << 0 << QStringList{"A", "B", "C", "D", "E"} << true;
        QTest::newRow("no row selected") << -1 << QStringList{"A", "B", "C", "D", "E"} << false;
        QTest::newRow("past the end") << 5 << QStringList{"A", "B", "C", "D", "E"} << false;
    }
    void makeDefault()
    {
        QFETCH(int, row);
        QFETCH(QStringList, expected);
        QFETCH(bool, answer);
        LedTypeModel m;
        m.setRows(rowsOf({"A", "B", "C", "D", "E"}));
        // Sets the starting point, so that changed() below speaks of makeDefault() alone.
        m.markUnchanged();
        QCOMPARE(m.makeDefault(row), answer);
        QCOMPARE(names(m), expected);
        // The model counts as changed only if another row came to the top. Choosing row 0 and the
        // two refused calls must leave it unchanged.
        QCOMPARE(m.changed(), expected.first() != QLatin1String("A"));
    }

    void removeRows_data()
    {
        QTest::addColumn<QList<int>>("remove");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << QList<int>{} << QStringList{"A", "B", "C"};
        QTest::newRow("one") << QList<int>{1} << QStringList{"A", "C"};
        // A repeated index removes its row once, and the order of the indices does not matter.
        QTest::newRow("several, any order, repeated") << QList<int>{2, 0, 2} << QStringList{"B"};
        // The indices mean the rows as they stood before the call. Deleting 0, 1 and 2 in turn
        // from a shrinking list would take A, then C, then find no row 2 and leave B behind.
        QTest::newRow("all") << QList<int>{0, 1, 2} << QStringList{};
        // An index that names no row is skipped without cancelling the rest: row 0 still goes.
        QTest::newRow("out of range ignored") << QList<int>{-1, 7, 0} << QStringList{"B", "C"};
    }
    void removeRows()
    {
        QFETCH(QList<int>, remove);
        QFETCH(QStringList, expected);
        LedTypeModel m;
        m.setRows(rowsOf({"A", "B", "C"}));
        m.removeRowsAt(remove);
        QCOMPARE(names(m), expected);
    }

    void moveRowsKeepsEveryRow_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");
        // The target follows Qt's rule for moveRows(): it is the row before which the block lands,
        // counted before the move. Moving row 0 to 3 puts A before D and gives B C A D; a target
        // of 4 means after the last row.
        QTest::newRow("down") << 0 << 1 << 3 << QStringList{"B", "C", "A", "D"};
        QTest::newRow("to the end") << 1 << 2 << 4 << QStringList{"A", "D", "B", "C"};
        QTest::newRow("up") << 3 << 1 << 0 << QStringList{"D", "A", "B", "C"};
        // Target 2 is the place right behind row 1, where the row already ends, so there is
        // nothing to move. Qt's beginMoveRows() refuses such a move as well.
        QTest::newRow("onto itself refused") << 1 << 1 << 2 << QStringList{"A", "B", "C", "D"};
    }
    void moveRowsKeepsEveryRow()
    {
        QFETCH(int, from);
        QFETCH(int, count);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        LedTypeModel m(true);
        m.setRows(rowsOf({"A", "B", "C", "D"}));
        // Ticked before the move, so the checks below can tell whether the tick belongs to the row
        // or merely to its position. In the refused case it has to stay where it was.
        m.setData(m.index(from, LedTypeModel::TickColumn), Qt::Checked, Qt::CheckStateRole);
        m.moveRows(QModelIndex(), from, count, QModelIndex(), to);
        QCOMPARE(names(m), expected);
        // The tick moved with its row.
        QCOMPARE(m.tickedRows().size(), 1);
        QCOMPARE(m.tickedRows().first()[1], QStringList({"A", "B", "C", "D"}).at(from));
    }

    void addAndTicks()
    {
        // A model made without an argument is the editor, with nine editable columns. Passing true
        // gives the cloud list: its first nine columns cannot be edited, and a tenth holds the
        // ticks.
        LedTypeModel editor;
        QCOMPARE(editor.columnCount(), 9);
        // The answer is the index of the new row, 0 in a model that was empty.
        QCOMPARE(editor.addEmptyRow(), 0);
        QCOMPARE(editor.rowAt(0), LedTypeRow{});
        QVERIFY(editor.flags(editor.index(0, 3)).testFlag(Qt::ItemIsEditable));
        QCOMPARE(editor.headerData(8, Qt::Horizontal).toString(), QStringLiteral("Tile Weight(kg)"));

        LedTypeModel cloud(true);
        QCOMPARE(cloud.columnCount(), 10);
        QCOMPARE(cloud.headerData(9, Qt::Horizontal).toString(), QStringLiteral("Download"));
        cloud.setAllTicked(true); // empty list: nothing happens
        cloud.setRows(rowsOf({"A", "B", "C"}));
        QVERIFY(!cloud.flags(cloud.index(0, 1)).testFlag(Qt::ItemIsEditable));
        QVERIFY(cloud.flags(cloud.index(0, 9)).testFlag(Qt::ItemIsUserCheckable));
        QVERIFY(cloud.tickedRows().isEmpty());
        cloud.setData(cloud.index(1, 9), Qt::Checked, Qt::CheckStateRole);
        // tickedRows() hands out whole rows, not indices, so the result can be compared with
        // rowsOf() directly.
        QCOMPARE(cloud.tickedRows(), rowsOf({"B"}));
        cloud.setAllTicked(true);
        QCOMPARE(cloud.tickedRows(), rowsOf({"A", "B", "C"}));
        cloud.setAllTicked(false);
        QVERIFY(cloud.tickedRows().isEmpty());
        // The answer 3 is where D landed behind A, B and C. Added rows start without a tick.
        QCOMPARE(cloud.appendRows(rowsOf({"D"})), 3);
        QVERIFY(!cloud.isTicked(3));
    }

    void editsAreChanges()
    {
        LedTypeModel m;
        m.setRows(rowsOf({"A"}));
        m.markUnchanged();
        QSignalSpy spy(&m, &LedTypeModel::rowsEdited);
        // Writing the same text is accepted with true, but neither marks the model as changed nor
        // emits rowsEdited. The count of one signal below covers both calls.
        QVERIFY(m.setData(m.index(0, 1), QStringLiteral("A")));
        QVERIFY(!m.changed()); // the same text is no change
        QVERIFY(m.setData(m.index(0, 2), QStringLiteral("7.9")));
        QVERIFY(m.changed());
        QCOMPARE(spy.count(), 1);
        // The model keeps the text as typed; cutting 7.9 down to 7 happens only on commit, in
        // ledTypesFromRows().
        QCOMPARE(m.rowAt(0)[2], QStringLiteral("7.9"));
    }

    // The commit: texts as they stand, whole numbers truncated, the weight kept.
    void commitConversion()
    {
        // Fractions are cut toward zero: 7.9 gives 7 and -7.9 gives -7, where rounding down would
        // give -8. The row also holds texts that no int can take, among them 1e308, nan and an
        // empty cell. They must not keep the row from being converted.
        const LedTypeRow row = {" Roe ", "", "7.9", "-7.9", "1e308", "nan", "-5", "", "12.75"};
        const LedTypeList types = ledTypesFromRows({row});
        QCOMPARE(types.size(), 1);
        QCOMPARE(types.first().mfr, QStringLiteral(" Roe "));
        QCOMPARE(types.first().xSize, 7);
        QCOMPARE(types.first().ySize, -7);
        QCOMPARE(types.first().hSize, -5);
        QCOMPARE(types.first().vSize, 0);
        QCOMPARE(types.first().pwr, 0);
        QCOMPARE(types.first().weight, 12.75);
        // Opening again shows what was committed.
        QCOMPARE(rowsFromLedTypes(types).first()[2], QStringLiteral("7"));
    }

    void readFileFailures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("explains");
        QTest::newRow("not XML") << QByteArray("<ledType><product>") << "XML Error." << "line 1";
        QTest::newRow("empty file") << QByteArray() << "XML Error." << "";
        // This text is well-formed XML with the wrong root element, so it gets a message of its
        // own, and the explanation quotes the root it found.
        QTest::newRow("grid list") << QByteArray("<?xml version=\"1.0\"?>\n<gridList><canvas/></gridList>")
                                   << "Not a LEDList XML file." << "\"gridList\"";
        // One byte over the limit. Blanks alone would not parse either, so the message about
        // opening shows that the size is checked before the text is read as XML.
        QTest::newRow("over 4 MiB") << QByteArray(kMaxLedTypeFileBytes + 1, ' ') << "The file could not be opened."
                                    << "4 MiB";
    }
    void readFileFailures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(QString, explains);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.lts"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing flushes the buffered bytes, so the reader sees the complete file.
        f.close();
        const LedTypeRead r = readLedTypeFile(path);
        QVERIFY(!r.ok);
        QVERIFY(r.rows.isEmpty());
        QCOMPARE(r.message, message);
        QVERIFY2(r.explanation.contains(explains), qPrintable(r.explanation));
        // Whatever went wrong, the explanation names the file.
        QVERIFY(r.explanation.contains(QStringLiteral("list.lts")));
    }

    void readFileThatCannotBeRead()
    {
        QTemporaryDir dir;
        const LedTypeRead missing = readLedTypeFile(dir.filePath(QStringLiteral("gone.lts")));
        QVERIFY(!missing.ok);
        QCOMPARE(missing.message, QStringLiteral("The file could not be opened."));
        QVERIFY(!missing.explanation.isEmpty());
        // A path can exist and still not be a file; the explanation must then speak of a folder.
        const LedTypeRead folder = readLedTypeFile(dir.path());
        QVERIFY(!folder.ok);
        QVERIFY(folder.explanation.contains(QStringLiteral("folder")));
    }

    void downloadedTextMessages()
    {
        QCOMPARE(readDownloadedLedTypes(QByteArray()).message, QStringLiteral("XML Error."));
        // A web page sent in place of the list can be well-formed XML. It is turned away by its
        // root element, with a message worded differently from the one for a file on disk.
        const LedTypeRead other = readDownloadedLedTypes("<html><body>Not here</body></html>");
        QCOMPARE(other.message, QStringLiteral("Not an XML file."));
        QVERIFY(other.explanation.contains(QStringLiteral("html")));
        // The built-in list has to pass the same reader as a downloaded one, and it gives seven
        // rows.
        const LedTypeRead good = readDownloadedLedTypes(builtInLedTypeText());
        QVERIFY(good.ok);
        QCOMPARE(good.rows.size(), 7);
    }

    // A list built to stall the reader (140 KB nested 20,000 deep) is
    // answered at once with the readers' message for a list that does not
    // parse, and why.
    void hostileListMessages()
    {
        // The tags take 20,000 * 3 + 20,000 * 4 = 140,000 bytes, far below the 4 MiB limit, and
        // each one is closed. Neither the size check nor a syntax error can explain the refusal,
        // so the explanation has to mention the nesting.
        const QByteArray deep = "<ledType><product>" + QByteArray("<a>").repeated(20000)
            + QByteArray("</a>").repeated(20000) + "</product></ledType>";
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("deep.lts"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(deep);
        f.close();
        const LedTypeRead imported = readLedTypeFile(path);
        QVERIFY(!imported.ok);
        QVERIFY(imported.rows.isEmpty());
        QCOMPARE(imported.message, QStringLiteral("XML Error."));
        QVERIFY2(imported.explanation.contains(QStringLiteral("deep.lts")), qPrintable(imported.explanation));
        QVERIFY2(imported.explanation.contains(QStringLiteral("nested")), qPrintable(imported.explanation));
        const LedTypeRead downloaded = readDownloadedLedTypes(deep);
        QVERIFY(!downloaded.ok);
        QCOMPARE(downloaded.message, QStringLiteral("XML Error."));
        QVERIFY2(downloaded.explanation.contains(QStringLiteral("nested")), qPrintable(downloaded.explanation));
    }

    // Written whole or not at all: a folder in the file's place fails and
    // says why (tests may run as root, so permissions prove nothing).
    void writeFailsWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("LEDType.lts"));
        QString error;
        QVERIFY(writeLedTypeFile(path, rowsOf({"A"}), QStringLiteral("2.220-1728"), &error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The bytes of a good write serve as the reference: after the failed write below, the file
        // must still equal them exactly.
        const QByteArray before = f.readAll();
        f.close();
        // A text XML cannot hold: the old file stays.
        LedTypeRow bad = named(QStringLiteral("B"));
        // XML 1.0 does not allow the character U+0001, not even as an escape, so the failure comes
        // from the content and not from the disk.
        bad[0] = QString(QChar(1));
        QVERIFY(!writeLedTypeFile(path, {bad}, QStringLiteral("v"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        f.close();
        // A folder where the file should go.
        const QString blocked = dir.filePath(QStringLiteral("blocked.lts"));
        QVERIFY(QDir().mkpath(blocked));
        // Emptied so that the text checked below can only come from this second failure.
        error.clear();
        QVERIFY(!writeLedTypeFile(blocked, rowsOf({"A"}), QStringLiteral("v"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(blocked).isDir());
    }

    void cloudAddress_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("url"); // empty: refused
        // Both sides of the comparison use cloudListPath(); cloudAddress() therefore also checks
        // the path against a literal, or a wrong path would go unnoticed.
        const QString path = cloudListPath();
        // A setting may be a host with an optional http or https scheme and port. A missing scheme
        // becomes http, outer blanks and a closing slash are dropped, and the scheme is put in
        // lower case.
        QTest::newRow("bare host") << "downloads.example" << "http://downloads.example" + path;
        QTest::newRow("host and port") << "127.0.0.1:8080" << "http://127.0.0.1:8080" + path;
        QTest::newRow("http with port") << "http://host.example:81" << "http://host.example:81" + path;
        QTest::newRow("https") << "HTTPS://host.example" << "https://host.example" + path;
        QTest::newRow("trailing slash") << "http://host.example/" << "http://host.example" + path;
        QTest::newRow("blanks around") << "  host.example  " << "http://host.example" + path;
        QTest::newRow("IPv6 with port") << "[::1]:8000" << "http://[::1]:8000" + path;
        QTest::newRow("a path") << "host.example/other" << "";
        QTest::newRow("a query") << "http://host.example/?x=1" << "";
        QTest::newRow("user name") << "http://me:pw@host.example" << "";
        QTest::newRow("another scheme") << "ftp://host.example" << "";
        QTest::newRow("file scheme") << "file:///etc/passwd" << "";
        // Port numbers end at 65535.
        QTest::newRow("bad port") << "host.example:99999" << "";
        QTest::newRow("spaces inside") << "host example" << "";
    }
    void cloudAddress()
    {
        QFETCH(QString, setting);
        QFETCH(QString, url);
        const CloudAddress a = cloudListAddress(setting);
        if (url.isEmpty()) {
            QVERIFY2(!a.error.isEmpty(), qPrintable(a.url.toString()));
            // empty is kept for a setting with nothing in it. A setting that was filled in but
            // refused has an error and leaves empty false.
            QVERIFY(!a.empty);
        } else {
            QVERIFY2(a.error.isEmpty(), qPrintable(a.error));
            // Fully encoded, because the default form of toString() would show %20 as a space.
            QCOMPARE(a.url.toString(QUrl::FullyEncoded), url);
            QCOMPARE(a.url.path(QUrl::FullyEncoded), QStringLiteral("/Tessaly%20Installers/LEDType.lts"));
        }
    }

    void emptyAddressAndDefault()
    {
        const CloudAddress a = cloudListAddress(QStringLiteral("   "));
        QVERIFY(a.empty);
        QCOMPARE(a.error, QStringLiteral("No download address is set."));

        QTemporaryDir dir;
        // The override comes before Initialize(), so the preferences work in the temporary folder
        // and not in the user's own data.
        setDataFolderOverride(dir.path());
        PreferencesModule::Initialize(QStringLiteral("Tessaly"));
        // With nothing stored, the host falls back to the value set at build time. Once Set() has
        // stored another, that one is returned.
        QCOMPARE(cloudHostSetting(), QStringLiteral(TESSALY_CLOUD_HOST));
        // The top-level domain .example is reserved, so the default can never name a real host.
        QVERIFY(QStringLiteral(TESSALY_CLOUD_HOST).endsWith(QLatin1String(".example")));
        PreferencesModule::Preferences()->Set(QStringLiteral("cloudHost"), QStringLiteral("127.0.0.1:9"));
        QCOMPARE(cloudHostSetting(), QStringLiteral("127.0.0.1:9"));
        // Preferences and the folder override are process-wide, so both are put back, the
        // preferences first, while the temporary folder still exists.
        PreferencesModule::Reset();
        setDataFolderOverride(QString());
    }
};

QTEST_GUILESS_MAIN(TestLedTypeModel)
#include "tst_ledtypemodel.moc"
