/*
 * Serves bundled images from the program's resources. projectPicture keeps what it has loaded in a
 * static hash, while the logo functions read their file again on each call. A logo passes through
 * Base64 text: builtInLogoBase64 encodes the file and builtInLogo decodes that text with
 * decodePngBase64. logoExists guards both the file lookup and chooseLogo, so the transparency
 * table also decides which numbers are valid.
 */
#include "core/pictures.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>

namespace tessaly {

namespace {

QString logoPath(int number)
{
    // Pads to two digits, so 7 gives logo07.png.
    return QStringLiteral(":/pictures/logo%1.png").arg(number, 2, 10, QLatin1Char('0'));
}

// Transparency per logo number (index 0 unused; 13 does not exist).
constexpr int kTransparency[21] = {-1, 65, 25, 35, 25, 10, 0, 25, 25, 25, 25,
                                   25, 0,  -1, 35, 20, 10, 10, 10, 0,  20};

bool logoExists(int number)
{
    // The range is tested before the table is indexed; a negative entry, as at 13, marks a number
    // without a logo.
    return number >= 1 && number <= 20 && kTransparency[number] >= 0;
}

QImage loadDropLogo()
{
    qreal ratio = 1.0;
    if (qGuiApp && qGuiApp->primaryScreen())
        ratio = qGuiApp->primaryScreen()->devicePixelRatio();
    QString name = QStringLiteral(":/pictures/DropLogo.png");
    int scale = 1;
    // Ratios between the steps take the larger picture: 1.5 loads the @2x one, 2.5 the @3x one.
    if (ratio > 2.0) {
        name = QStringLiteral(":/pictures/DropLogo@3x.png");
        scale = 3;
    } else if (ratio > 1.0) {
        name = QStringLiteral(":/pictures/DropLogo@2x.png");
        scale = 2;
    }
    QImage img(name);
    // The picture's own scale is set, not the screen's ratio, so its size in points stays the same
    // on a 1.5 screen.
    if (!img.isNull())
        img.setDevicePixelRatio(scale);
    return img;
}

} // namespace

QImage projectPicture(ProjectPicture which)
{
    static QHash<int, QImage> held;
    const int key = int(which);
    auto it = held.constFind(key);
    if (it != held.constEnd())
        return *it;
    QImage img;
    switch (which) {
    case ProjectPicture::Colorbars:
        img = QImage(QStringLiteral(":/pictures/colorbars.png"));
        break;
    case ProjectPicture::AppStrap:
        img = QImage(QStringLiteral(":/pictures/AppStrap.png"));
        break;
    case ProjectPicture::DropLogo:
        img = loadDropLogo();
        break;
    case ProjectPicture::Charity:
        img = QImage(QStringLiteral(":/pictures/Charity.png"));
        break;
    }
    if (!img.isNull())
        held.insert(key, img);
    return img;
}

QByteArray builtInLogoBase64(int number)
{
    if (!logoExists(number))
        return QByteArray();
    QFile f(logoPath(number));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll().toBase64();
}

QImage builtInLogo(int number)
{
    return decodePngBase64(builtInLogoBase64(number));
}

LogoChoice chooseLogo(int iconPreference)
{
    int n = iconPreference;
    if (n >= 101 && n <= 120)
        n -= 100;
    // 106 has become 6 and gives transparency 0; 113 has become 13, which has no logo, and falls
    // back to logo 1 at 65.
    if (!logoExists(n))
        return {1, kTransparency[1]};
    return {n, kTransparency[n]};
}

QImage decodePngBase64(const QByteArray &base64)
{
    if (base64.isEmpty())
        return QImage();
    const auto decoded = QByteArray::fromBase64Encoding(base64);
    if (!decoded)
        return QImage();
    return QImage::fromData(*decoded, "PNG");
}

} // namespace tessaly
