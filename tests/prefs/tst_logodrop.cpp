// The drop well's picture work: the proportional scaler, the preview's place
// and the bounded PNG reader.
#include "prefs/logodrop.h"

#include "specialfiles.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

using namespace tessaly;

namespace {

QByteArray pngOf(const QImage &img)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

QImage filled(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// Rewrites the width and height of a PNG's IHDR chunk (the reader must
// refuse before decoding, so the rest may stay as it is).
QByteArray withDeclaredSize(QByteArray png, quint32 w, quint32 h)
{
    auto put = [&](int at, quint32 v) {
        png[at] = char(v >> 24);
        png[at + 1] = char(v >> 16);
        png[at + 2] = char(v >> 8);
        png[at + 3] = char(v);
    };
    put(16, w);
    put(20, h);
    // The chunk's CRC covers its type and data (bytes 12 to 28).
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(png.at(i));
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put(29, crc ^ 0xFFFFFFFFu);
    return png;
}

// A GIF of one 16 x 16 frame of two colours on a logical screen of
// screenWidth x 16: a GIF decodes to the size of its screen.
QByteArray gifOf(quint16 screenWidth)
{
    QByteArray gif("GIF89a");
    gif += char(screenWidth & 0xFF);
    gif += char(screenWidth >> 8);
    gif += QByteArray::fromHex("1000"      // screen height 16
                               "800000"    // a global table of two colours
                               "000000ffffff"
                               "2c00000000" // the frame at (0, 0),
                               "1000100000" // 16 x 16, no table of its own
                               "0202" "4c01" "00" // its pixels, LZW
                               "3b");
    return gif;
}

} // namespace

class TestLogoDrop : public QObject
{
    Q_OBJECT
private slots:
    void scale_data();
    void scale();
    void scaleDrawsTheWholePicture();
    void previewPlace();
    void readsAPng();
    void refuses_data();
    void refuses();
    void readsFilesOnly();
};

void TestLogoDrop::scale_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("result");
    QTest::addColumn<QPointF>("origin");
    QTest::newRow("wide 400x200") << QSize(400, 200) << QSize(164, 82) << QPointF(0, 41);
    QTest::newRow("tall 100x300") << QSize(100, 300) << QSize(54, 164) << QPointF(0, 0);
    QTest::newRow("small 16x16 scaled up") << QSize(16, 16) << QSize(164, 164) << QPointF(0, 0);
    QTest::newRow("267x100 truncated") << QSize(267, 100) << QSize(163, 61) << QPointF(0, 51.5);
    QTest::newRow("sliver keeps a pixel") << QSize(2000, 10) << QSize(164, 1) << QPointF(0, 81.5);
    QTest::newRow("tall sliver") << QSize(1, 400) << QSize(1, 164) << QPointF(0, 0);
}

void TestLogoDrop::scale()
{
    QFETCH(QSize, source);
    QFETCH(QSize, result);
    QFETCH(QPointF, origin);
    const QImage out = gProportionalScale(filled(source.width(), source.height(), Qt::red), 164, 164);
    QCOMPARE(out.size(), result);
    QVERIFY(out.hasAlphaChannel());
    QCOMPARE(previewOrigin(out.size(), QSize(164, 164)), origin);
}

void TestLogoDrop::scaleDrawsTheWholePicture()
{
    // Left half red, right half blue: both reach the scaled picture's edges.
    QImage src = filled(400, 200, Qt::red);
    for (int y = 0; y < 200; ++y)
        for (int x = 200; x < 400; ++x)
            src.setPixelColor(x, y, Qt::blue);
    const QImage out = gProportionalScale(src, 164, 164);
    QCOMPARE(out.pixelColor(1, 40), QColor(Qt::red));
    QCOMPARE(out.pixelColor(162, 40), QColor(Qt::blue));
    QCOMPARE(src.size(), QSize(400, 200)); // the source stays
    QVERIFY(gProportionalScale(QImage(), 164, 164).isNull());
    QVERIFY(gProportionalScale(src, 0, 164).isNull());
}

void TestLogoDrop::previewPlace()
{
    QCOMPARE(previewOrigin(QSize(54, 164), QSize(164, 164)), QPointF(0, 0));
}

void TestLogoDrop::readsAPng()
{
    QImage src = filled(30, 20, QColor(10, 200, 30, 128));
    const LogoPicture logo = readLogoPng(pngOf(src));
    QVERIFY2(logo.ok(), qPrintable(logo.error));
    QCOMPARE(logo.picture.size(), QSize(30, 20));
    QVERIFY(!logo.base64.contains('\n'));
    // The text is the PNG of the full picture.
    QImage back;
    QVERIFY(back.loadFromData(QByteArray::fromBase64(logo.base64), "PNG"));
    QCOMPARE(back.size(), QSize(30, 20));
    QCOMPARE(back.pixelColor(5, 5), src.pixelColor(5, 5));
}

void TestLogoDrop::refuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    const QByteArray small = pngOf(filled(8, 8, Qt::green));
    QTest::newRow("not a picture") << QByteArray("hello, not a png") << "The PNG file could not be read.";
    QTest::newRow("empty") << QByteArray() << "The PNG file could not be read.";
    QTest::newRow("a JPEG") << [] {
        QByteArray out;
        QBuffer b(&out);
        b.open(QIODevice::WriteOnly);
        filled(8, 8, Qt::red).save(&b, "JPG");
        return out;
    }() << "The PNG file could not be read.";
    // Only PNG is read, whatever the bytes hold: a GIF decoded anyway would
    // be as wide as its screen, past the limit checked before decoding.
    QTest::newRow("a GIF") << gifOf(16) << "The PNG file could not be read.";
    QTest::newRow("a GIF wider than the limit") << gifOf(24858) << "The PNG file could not be read.";
    QTest::newRow("too wide") << withDeclaredSize(small, 4097, 8)
                              << "The picture is 4097 x 8 pixels; a logo may be at most 4096 x 4096.";
    QTest::newRow("too tall") << withDeclaredSize(small, 8, 100000)
                              << "The picture is 8 x 100000 pixels; a logo may be at most 4096 x 4096.";
    QTest::newRow("cut short") << small.left(small.size() / 2) << "";
    QTest::newRow("over 16 MB") << QByteArray(kMaxLogoFileBytes + 1, 'x') << "The PNG file is larger than 16 MB.";
}

void TestLogoDrop::refuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const LogoPicture logo = readLogoPng(bytes);
    QVERIFY(!logo.ok());
    if (!error.isEmpty())
        QCOMPARE(logo.error, error);
    QVERIFY(logo.base64.isEmpty());
    QVERIFY(logo.picture.isNull());
}

void TestLogoDrop::readsFilesOnly()
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    QVERIFY(filled(9, 7, Qt::blue).save(png, "PNG"));
    QCOMPARE(readLogoPngFile(png).picture.size(), QSize(9, 7));
    QCOMPARE(readLogoPngFile(dir.filePath(QStringLiteral("missing.png"))).error,
             QStringLiteral("The file could not be opened."));
    QCOMPARE(readLogoPngFile(dir.path()).error, QStringLiteral("The file could not be opened."));
    QCOMPARE(readLogoPngFile(QStringLiteral("/dev/zero")).error, QStringLiteral("The file could not be opened."));
    SpecialFile pipe(dir.filePath(QStringLiteral("pipe.png")), SpecialKind::Pipe);
    QVERIFY(pipe.ok());
    QCOMPARE(readLogoPngFile(dir.filePath(QStringLiteral("pipe.png"))).error,
             QStringLiteral("The file could not be opened."));
    QVERIFY(!pipe.wasOpened());
}

QTEST_GUILESS_MAIN(TestLogoDrop)
#include "tst_logodrop.moc"
