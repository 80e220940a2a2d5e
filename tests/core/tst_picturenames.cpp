/*
 * Checks the file names built for exported pictures, scripts and setup files. Rows from both
 * tables go through one dispatcher, which turns a kind word into a call of the matching naming
 * function, so a new kind needs a branch there as well as its rows. The first table pins the
 * spelling of short names: which characters are dropped, replaced or kept. The second pins how
 * long names are cut by their UTF-8 length, then writes a file of that name twice to prove that
 * the file system takes it.
 */
#include "core/picturenames.h"
#include "core/safefile.h"
#include "exports/mediaexports.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tessaly;

namespace {

// The comparisons fall through to the grid name, so "grid" ends in gridPictureName, and so would a
// misspelt kind. Script, screen setup and outline names carry no size, so width and height have no
// effect on them.
QString nameOf(const QString &kind, const QString &canvasName, const QString &gridName, int width, int height)
{
    if (kind == "canvas")
        return canvasPictureName(canvasName, width, height);
    if (kind == "solo")
        return soloCanvasPictureName(canvasName, gridName, width, height);
    if (kind == "mask")
        return maskPictureName(canvasName, width, height);
    if (kind == "cursor")
        return cursorPictureName(canvasName, width, height);
    if (kind == "script")
        return scriptFileName(canvasName);
    if (kind == "screen setup")
        return resolumeFileName(canvasName);
    if (kind == "outline")
        return svgFileName(canvasName);
    return gridPictureName(gridName, width, height);
}

// The count is of copies of the text, not of bytes: 55 copies of the emoji are 110 UTF-16 units
// and 220 bytes of UTF-8.
QString times(int n, const QString &text)
{
    return text.repeated(n);
}

} // namespace

class TestPictureNames : public QObject
{
    Q_OBJECT
private slots:
    void names_data()
    {
        // A row streams its values in this column order. A column that a kind does not use still
        // needs a value, hence the empty grid name in the canvas rows.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("canvasName");
        QTest::addColumn<QString>("gridName");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("expected");
        QTest::newRow("canvas") << "canvas" << "Main" << "" << 1920 << 1080 << "Canvas-Main 1920x1080.png";
        // An empty name is not replaced by a default: the prefix and the blank before the size
        // remain.
        QTest::newRow("canvas, empty name") << "canvas" << "" << "" << 1920 << 1080 << "Canvas- 1920x1080.png";
        // The solo name keeps the leading ">" and the two characters backslash and n, which the
        // grid name further down loses.
        QTest::newRow("solo keeps marks") << "solo" << "Main" << ">Left\\n" << 1920 << 1080
                                          << "Canvas-Main >Left\\n-1920x1080.png";
        QTest::newRow("mask") << "mask" << "Main" << "" << 1920 << 1080 << "Canvas-Mask-Main 1920x1080.png";
        QTest::newRow("cursor") << "cursor" << "Main" << "" << 8 << 9 << "Canvas-Cursor-Main 8x9.png";
        // For a grid the ">" goes and the two-character marker, backslash and n, becomes one
        // blank.
        QTest::newRow("grid cleaned") << "grid" << "" << ">Stage\\nLeft" << 1344 << 672
                                      << "Grid-Stage Left-1344x672.png";
        // One marker is replaced per name, the first; the later one stays as typed.
        QTest::newRow("grid, second mark stays") << "grid" << "" << "a\\nb\\nc" << 1 << 2 << "Grid-a b\\nc-1x2.png";
        // The ">" need not lead the name to be dropped, but again just the first one goes.
        QTest::newRow("grid, middle >") << "grid" << "" << "a>b>c" << 1 << 2 << "Grid-ab>c-1x2.png";
        // Slashes, the tab, U+0001 and U+0085 vanish without a blank in their place, while the
        // dots stay. With no "/" left the result is one file name and not a path.
        QTest::newRow("grid, slash and controls") << "grid" << "" << "../x/\ty\x01z\u0085" << 3 << 4
                                                  << "Grid-..xyz-3x4.png";
        QTest::newRow("canvas, slash") << "canvas" << "/etc/passwd" << "" << 1 << 1 << "Canvas-etcpasswd 1x1.png";
        // Both parts of a solo name lose their slashes, and one blank joins them.
        QTest::newRow("solo, slash in grid") << "solo" << "a/b" << "c/d" << 1 << 1 << "Canvas-ab cd-1x1.png";
        // The double quote becomes a single quote instead of being dropped, so it still takes up
        // one byte in the name.
        QTest::newRow("double quote made single; <>, & stay") << "canvas" << "\"<a&b>'" << "" << 1 << 1
                                                             << "Canvas-'<a&b>' 1x1.png";
        QTest::newRow("grid, double quotes") << "grid" << "" << "Wall \"B\"" << 5 << 6 << "Grid-Wall 'B'-5x6.png";
        QTest::newRow("solo, double quotes") << "solo" << "Main \"Stage\"" << "Wall \"B\"" << 5 << 6
                                             << "Canvas-Main 'Stage' Wall 'B'-5x6.png";
        QTest::newRow("mask, double quotes") << "mask" << "\"" << "" << 5 << 6 << "Canvas-Mask-' 5x6.png";
        QTest::newRow("cursor, double quotes") << "cursor" << "\"" << "" << 5 << 6 << "Canvas-Cursor-' 5x6.png";
    }
    void names()
    {
        QFETCH(QString, kind);
        QFETCH(QString, canvasName);
        QFETCH(QString, gridName);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, expected);
        QCOMPARE(nameOf(kind, canvasName, gridName, width, height), expected);
    }

    // Long names: the part taken from the grid or canvas name is cut at a
    // character boundary so that the whole name fits 248 bytes of UTF-8,
    // which leaves room for the temporary name "<name>.XXXXXX" that saving
    // over the file again needs; the size and the extension stay, and the
    // file system takes the name, also when it is saved a second time.
    void fittedNames_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("canvasName");
        QTest::addColumn<QString>("gridName");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("bytes");
        const QString a = QStringLiteral("a");
        const QString e = QStringLiteral("\u00E9");       // two bytes
        const QString snow = QStringLiteral("\u96EA");    // three bytes
        const QString smile = QStringLiteral("\U0001F600"); // four bytes, two UTF-16 units
        // Room for the name part: 229 in grid names, 227 canvas, 222 mask,
        // 220 cursor, 232 script, 226 screen setup, 231 outline.
        QTest::newRow("grid, ASCII, 300 characters") << "grid" << "" << times(300, a)
                                                     << "Grid-" + times(229, a) + "-1920x1080.png" << 248;
        // The fixed parts are 5 bytes for "Grid-" and 14 for "-1920x1080.png", so 248 - 19 leaves
        // 229, and a name of just that length stays whole.
        QTest::newRow("grid, exactly at the limit") << "grid" << "" << times(229, a)
                                                    << "Grid-" + times(229, a) + "-1920x1080.png" << 248;
        // The name has 230 bytes, so its last letter goes; the cut takes from the end and the
        // leading "b" survives.
        QTest::newRow("grid, one byte over") << "grid" << "" << "b" + times(229, a)
                                             << "Grid-b" + times(228, a) + "-1920x1080.png" << 248;
        // The ">" is dropped and the marker becomes one blank before the bytes are counted, so the
        // blank and 228 letters fill the 229.
        QTest::newRow("grid, cleaned before the cut") << "grid" << "" << ">\\n" + times(300, a)
                                                      << "Grid- " + times(228, a) + "-1920x1080.png" << 248;
        // One byte plus 113 letters of two bytes is 227, which fills the canvas room exactly.
        QTest::newRow("canvas, two-byte letter at the cut") << "canvas" << "a" + times(200, e) << ""
                                                            << "Canvas-a" + times(113, e) + " 1920x1080.png" << 248;
        // Without the leading "a", 113 letters take 226 bytes and the next would need 228. The odd
        // byte stays unused instead of holding half a letter, so the total is 247.
        QTest::newRow("canvas, two-byte letter across the cut") << "canvas" << times(200, e) << ""
                                                                << "Canvas-" + times(113, e) + " 1920x1080.png" << 247;
        // 223 + 4 is 227, so the emoji just fits and the "z" after it is cut.
        QTest::newRow("canvas, emoji ends exactly at the limit") << "canvas" << times(223, a) + smile + "z" << ""
                                                                 << "Canvas-" + times(223, a) + smile
                + " 1920x1080.png" << 248;
        QTest::newRow("mask, three-byte letters up to the limit") << "mask" << times(100, snow) << ""
                                                                  << "Canvas-Mask-" + times(74, snow) + " 1920x1080.png"
                                                                  << 248;
        // After 219 bytes one is left of the 220, and the emoji needs four, so both of its UTF-16
        // units go together.
        QTest::newRow("cursor, emoji across the cut") << "cursor" << times(219, a) + smile << ""
                                                      << "Canvas-Cursor-" + times(219, a) + " 1920x1080.png" << 247;
        // The canvas name, the blank and the grid name share the 227 bytes: "Main " takes 5 and 55
        // emoji 220, which makes 225. One more emoji would reach 229.
        QTest::newRow("solo, emoji in the grid name") << "solo" << "Main" << times(100, smile)
                                                      << "Canvas-Main " + times(55, smile) + "-1920x1080.png" << 246;
        // The canvas name comes first and uses up the shared room, so the blank and the grid name
        // disappear altogether.
        QTest::newRow("solo, canvas name fills the room") << "solo" << times(300, a) << "Left"
                                                          << "Canvas-" + times(227, a) + "-1920x1080.png" << 248;
        // A surrogate without its partner has no UTF-8 form of its own and is counted as three
        // bytes: 226 + 3 fills the 229, and "zz" is cut.
        QTest::newRow("grid, lone surrogate written as three bytes")
            << "grid" << "" << times(226, a) + QChar(0xD800) + "zz"
            << "Grid-" + times(226, a) + QChar(0xD800) + "-1920x1080.png" << 248;
        QTest::newRow("script, ASCII") << "script" << times(300, a) << "" << "AE script - " + times(232, a) + ".jsx"
                                       << 248;
        QTest::newRow("screen setup, two-byte letters") << "screen setup" << times(200, e) << ""
                                                        << "Resolume Export - " + times(113, e) + ".xml" << 248;
        // 57 emoji make 228 of the 231 bytes; the three left over cannot hold another, so the
        // total is 245.
        QTest::newRow("outline, emoji") << "outline" << times(100, smile) << ""
                                        << "SVG Export - " + times(57, smile) + ".svg" << 245;
    }
    void fittedNames()
    {
        QFETCH(QString, kind);
        QFETCH(QString, canvasName);
        QFETCH(QString, gridName);
        QFETCH(QString, expected);
        QFETCH(int, bytes);
        // The size is fixed because its digits count towards the bytes: the expected lengths in
        // the table hold for 1920x1080 alone.
        const QString got = nameOf(kind, canvasName, gridName, 1920, 1080);
        QCOMPARE(got, expected);
        // The file system limit is in bytes, so the encoded name is measured and not the number of
        // UTF-16 units in the QString.
        QCOMPARE(QFile::encodeName(got).size(), bytes);
        QTemporaryDir dir;
        // The first pass creates the file and the second saves over it, which needs the longer
        // temporary name. Seven more bytes on 248 give 255, the usual limit for one name on Linux
        // file systems.
        for (const QByteArray &content : {QByteArray("first"), QByteArray("second")}) {
            QString error;
            QVERIFY2(writeFileWhole(dir.filePath(got), content, &error), qPrintable(error));
        }
    }
};

// No application object is created, so the functions called here must work without one.
QTEST_APPLESS_MAIN(TestPictureNames)
#include "tst_picturenames.moc"
