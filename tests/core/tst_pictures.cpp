/*
 * Checks the pictures built into the program and the table of file types it reads and writes.
 * Logos are tested in two steps, as a program would use them: an icon number is turned into a logo
 * number with a transparency, and that number then fetches base64 text or a decoded image. Sizes,
 * alpha channels and sampled pixels show that the right picture sits behind a number. The file
 * type tests cover lookup by path, dialog filters and added extensions, and compare the types with
 * the MIME registration file.
 */
#include "core/filetypes.h"
#include "core/pictures.h"

#include <QDomDocument>
#include <QFile>
#include <QTest>

using namespace tessaly;

class TestPictures : public QObject
{
    Q_OBJECT

    static bool near(QRgb a, QColor b, int tolerance = 2)
    {
        // The tolerance applies to red, green and blue, where scaling or rounding may shift a
        // value a little. Alpha must be exactly 255, so a half clear pixel never counts as near.
        return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
            && qAbs(qBlue(a) - b.blue()) <= tolerance && qAlpha(a) == 255;
    }

private slots:
    void logoChoice_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("logo");
        QTest::addColumn<int>("transparency");
        QTest::newRow("1") << 1 << 1 << 65;
        // Numbers from 101 up stand for the same logo as the number less 100, with the same
        // transparency.
        QTest::newRow("101 is 1") << 101 << 1 << 65;
        QTest::newRow("20") << 20 << 20 << 20;
        QTest::newRow("120 is 20") << 120 << 20 << 20;
        // Number 13 lies inside the range but has no logo, so it falls back to logo 1 with
        // transparency 65, as 113 does after losing its 100.
        QTest::newRow("13 names no logo") << 13 << 1 << 65;
        QTest::newRow("113 names no logo") << 113 << 1 << 65;
        QTest::newRow("0") << 0 << 1 << 65;
        QTest::newRow("negative") << -4 << 1 << 65;
        QTest::newRow("21") << 21 << 1 << 65;
        // 100 less 100 would be 0, which is no logo either, so both ends of the upper range, 100
        // and 121, get the fallback.
        QTest::newRow("100") << 100 << 1 << 65;
        QTest::newRow("121") << 121 << 1 << 65;
        QTest::newRow("2") << 2 << 2 << 25;
        QTest::newRow("3") << 3 << 3 << 35;
        // A transparency of 0 is a real setting and must not be mistaken for a missing one.
        QTest::newRow("6 opaque") << 6 << 6 << 0;
        QTest::newRow("12 opaque") << 12 << 12 << 0;
        QTest::newRow("19 opaque") << 19 << 19 << 0;
        QTest::newRow("105") << 105 << 5 << 10;
        QTest::newRow("14") << 14 << 14 << 35;
        QTest::newRow("15") << 15 << 15 << 20;
        QTest::newRow("16") << 16 << 16 << 10;
        QTest::newRow("17") << 17 << 17 << 10;
        QTest::newRow("18") << 18 << 18 << 10;
        QTest::newRow("7") << 7 << 7 << 25;
        QTest::newRow("11") << 11 << 11 << 25;
    }
    void logoChoice()
    {
        QFETCH(int, icon);
        QFETCH(int, logo);
        QFETCH(int, transparency);
        const LogoChoice c = chooseLogo(icon);
        QCOMPARE(c.number, logo);
        QCOMPARE(c.transparency, transparency);
    }

    void logoPictures_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("alpha");
        // The table has 19 entries for the numbers 1 to 20, as 13 is left out. Logo 8 is the one
        // without an alpha channel. A replaced picture needs its new pixel size here.
        const QList<std::tuple<int, QSize, bool>> table = {
            {1, {1141, 1142}, true}, {2, {620, 540}, true},   {3, {500, 500}, true},   {4, {550, 550}, true},
            {5, {600, 165}, true},   {6, {350, 80}, true},    {7, {473, 480}, true},   {8, {217, 144}, false},
            {9, {615, 738}, true},   {10, {480, 480}, true},  {11, {800, 862}, true},  {12, {152, 77}, true},
            {14, {520, 165}, true},  {15, {188, 66}, true},   {16, {420, 421}, true},  {17, {1330, 1099}, true},
            {18, {800, 303}, true},  {19, {2053, 1848}, true}, {20, {544, 482}, true},
        };
        for (const auto &[n, s, a] : table)
            QTest::addRow("logo %d", n) << n << s << a;
    }
    void logoPictures()
    {
        QFETCH(int, number);
        QFETCH(QSize, size);
        QFETCH(bool, alpha);
        const QByteArray b64 = builtInLogoBase64(number);
        QVERIFY(!b64.isEmpty());
        // The text is decoded just far enough to see the PNG signature. The hex escape ends at the
        // P, which is no hex digit, so the literal is the byte 0x89 followed by "PNG".
        QVERIFY(QByteArray::fromBase64(b64).startsWith("\x89PNG"));
        const QImage img = builtInLogo(number);
        QCOMPARE(img.size(), size);
        QCOMPARE(img.hasAlphaChannel(), alpha);
        if (alpha) {
            // Drawn on a transparent ground: the corners are clear.
            QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
            // The last pixel is at width - 1 and height - 1; one further would lie outside the
            // image.
            QCOMPARE(qAlpha(img.pixel(img.width() - 1, img.height() - 1)), 0);
        }
    }

    void logoLooks()
    {
        // Logo 1: white lettering somewhere on its middle line.
        const QImage one = builtInLogo(1).convertToFormat(QImage::Format_ARGB32);
        // Row 571 is half of the picture's 1142 rows. The scan stops at the first pixel that is
        // pure white and fully opaque, so soft edges of the letters do not count.
        bool white = false;
        for (int x = 0; x < one.width() && !white; ++x)
            white = one.pixel(x, 571) == qRgba(255, 255, 255, 255);
        QVERIFY(white);
        // Logo 8 is opaque everywhere, red at the edge.
        const QImage eight = builtInLogo(8);
        // The sample sits two pixels in from the corner, and near also demands full alpha there.
        QVERIFY(near(eight.pixel(2, 2), QColor(0xC8, 0x10, 0x1E)));
        // Logo 19 is at most 140 of 255 opaque.
        const QImage nineteen = builtInLogo(19).convertToFormat(QImage::Format_ARGB32);
        // Format_ARGB32 stores one QRgb per pixel, which is what makes the cast of the scan line
        // valid; another format would need pixel(). Every third row is sampled to keep the loop
        // short.
        int maxAlpha = 0;
        for (int y = 0; y < nineteen.height(); y += 3) {
            const QRgb *line = reinterpret_cast<const QRgb *>(nineteen.constScanLine(y));
            for (int x = 0; x < nineteen.width(); ++x)
                maxAlpha = std::max(maxAlpha, qAlpha(line[x]));
        }
        // The lower bound shows that the logo is really drawn: an image that is clear throughout
        // would pass the upper bound on its own.
        QVERIFY(maxAlpha > 100);
        QVERIFY(maxAlpha <= 140);
    }

    void noLogoForOtherNumbers()
    {
        // 101 has no picture here although chooseLogo accepts it. Taking off the 100 is the work
        // of chooseLogo, so an icon number has to pass through it before a picture is fetched.
        for (int n : {0, 13, 21, 101, -1}) {
            QVERIFY(builtInLogoBase64(n).isEmpty());
            QVERIFY(builtInLogo(n).isNull());
        }
    }

    void decodeRejectsNonPictures()
    {
        QVERIFY(decodePngBase64("not base64 at all!").isNull());
        // This is proper base64, but of the text "hello", so it is the decoded bytes that are
        // refused for not being a picture.
        QVERIFY(decodePngBase64(QByteArray("hello").toBase64()).isNull());
        // A real logo must still decode, or a function that refuses everything would pass.
        QVERIFY(!decodePngBase64(builtInLogoBase64(15)).isNull());
    }

    void colourBars()
    {
        const QImage bars = projectPicture(ProjectPicture::Colorbars);
        QCOMPARE(bars.size(), QSize(1920, 330));
        QVERIFY(!bars.hasAlphaChannel());
        // The seven 75% bars across the top, sampled at each bar's centre.
        const QColor top[7] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                               {191, 0, 191},   {191, 0, 0},   {0, 0, 191}};
        // A bar is 1920 / 7, about 274.3 pixels wide, so the centres fall at 137, 411 and so on up
        // to 1782. Sampling there keeps clear of the blended edges between bars.
        for (int i = 0; i < 7; ++i) {
            const int x = int((i + 0.5) * 1920 / 7);
            QVERIFY2(near(bars.pixel(x, 100), top[i]), qPrintable(QString::number(i)));
        }
        // The reversed strip below them: blue under grey, magenta under cyan, cyan under magenta.
        QVERIFY(near(bars.pixel(137, 234), QColor(0, 0, 191)));
        // The strip uses the same seven columns: 2.5 bars is x 685, under the cyan bar, and 4.5
        // bars is x 1234, under the magenta one.
        QVERIFY(near(bars.pixel(int(2.5 * 1920 / 7), 234), QColor(191, 0, 191)));
        QVERIFY(near(bars.pixel(int(4.5 * 1920 / 7), 234), QColor(0, 191, 191)));
        // Bottom row: -I, white, +Q, and the PLUGE steps darkest to lightest.
        QVERIFY(near(bars.pixel(100, 300), QColor(0, 33, 76)));
        QVERIFY(near(bars.pixel(500, 300), QColor(255, 255, 255)));
        QVERIFY(near(bars.pixel(850, 300), QColor(50, 0, 106)));
        // These two steps differ by 20 levels, far more than the tolerance of 2, so they cannot be
        // confused.
        QVERIFY(near(bars.pixel(1420, 300), QColor(9, 9, 9)));
        QVERIFY(near(bars.pixel(1600, 300), QColor(29, 29, 29)));
    }

    void projectPictures_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QSize>("size");
        // The enum travels through the table as an int and is cast back in the test.
        QTest::newRow("AppStrap") << int(ProjectPicture::AppStrap) << QSize(348, 94);
        QTest::newRow("DropLogo") << int(ProjectPicture::DropLogo) << QSize(164, 164);
        QTest::newRow("Charity") << int(ProjectPicture::Charity) << QSize(354, 100);
    }
    void projectPictures()
    {
        QFETCH(int, which);
        QFETCH(QSize, size);
        const QImage img = projectPicture(ProjectPicture(which));
        // The size is compared after division by the device pixel ratio, so a picture may hold
        // more pixels than the table says.
        QCOMPARE(img.deviceIndependentSize().toSize(), size);
        // Later calls answer the held picture: the same pixel data, not a copy.
        QCOMPARE(projectPicture(ProjectPicture(which)).constBits(), img.constBits());
    }

    void fileTypes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("typeName");
        // The type follows from the extension alone; none of these files has to exist.
        QTest::newRow("grid list") << "/tmp/show.ty3" << "GridValuesXML";
        QTest::newRow("grid list, capitals") << "/tmp/SHOW.TY3" << "GridValuesXML";
        QTest::newRow("legacy grid file") << "old.ty2" << "GridValues";
        QTest::newRow("LED type list") << "LEDType.lts" << "LED Type";
        QTest::newRow("png") << "logo.png" << "image/png";
        QTest::newRow("script") << "AE script - x.jsx" << "ExtendScript";
        QTest::newRow("svg") << "a.svg" << "Scalable Vector Graphics";
        QTest::newRow("xml") << "a.xml" << "XML text";
        QTest::newRow("unknown") << "notes.txt" << "";
        // Without a dot the name "ty3" is no extension, and in the next row just the last
        // extension counts. Both answer an empty name.
        QTest::newRow("no extension") << "ty3" << "";
        QTest::newRow("extension inside the name") << "show.ty3.txt" << "";
    }
    void fileTypes()
    {
        QFETCH(QString, path);
        QFETCH(QString, typeName);
        QCOMPARE(fileTypeName(path), typeName);
    }

    void fileTypeFilters()
    {
        QCOMPARE(GridFileType::ty3().filter(), QStringLiteral("GridValuesXML (*.ty3)"));
        QCOMPARE(GridFileType::lts().filter(), QStringLiteral("LED Type (*.lts)"));
        QCOMPARE(ImageFileTypeSet::Png().filter(), QStringLiteral("image/png (*.png)"));
        QCOMPARE(GridFileType::ty3().withExtension(QStringLiteral("/a/Grid List x")),
                 QStringLiteral("/a/Grid List x.ty3"));
        // An extension that is already there is recognised in capitals too and kept as typed, so
        // no second ".ty3" is added.
        QCOMPARE(GridFileType::ty3().withExtension(QStringLiteral("/a/b.TY3")), QStringLiteral("/a/b.TY3"));
        // A type added to the list changes this count, which is a reminder to give it a row in
        // fileTypes_data.
        QCOMPARE(allFileTypes().size(), 7);
    }

    void packagingRegistersTheOwnTypes()
    {
        // The desktop's MIME registration must name the same kinds and globs.
        QFile f(QStringLiteral(TESSALY_SOURCE_DIR "/packaging/tessaly-mime.xml"));
        // The path starts at the source folder set by the build, so the test does not depend on
        // the directory it is run from.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QDomDocument doc;
        QVERIFY(doc.setContent(&f));
        QHash<QString, QString> globs;
        // Only mime-type elements directly under the root are visited, and of each just the first
        // glob is read.
        for (QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("mime-type")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("mime-type")))
            globs.insert(e.attribute(QStringLiteral("type")),
                         e.firstChildElement(QStringLiteral("glob")).attribute(QStringLiteral("pattern")));
        // The hash is keyed by type name, so two entries of the same name would collapse into one
        // and this count would show it.
        QCOMPARE(globs.size(), 3);
        // A type missing from the XML gives an empty pattern, which cannot equal "*." plus an
        // extension, so the comparison also proves that the type is present.
        for (const FileType *t : {&GridFileType::ty2(), &GridFileType::ty3(), &GridFileType::lts()})
            QCOMPARE(globs.value(t->mimeType), QStringLiteral("*.") + t->extensions.first());
    }
};

// QImage needs no GUI application, so a core application is enough; code using QPixmap would need
// another main.
QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
