#pragma once
// Small helpers for the render tests: a grid row built from its cell texts,
// pixel reads as colour texts and counts of pixels of one colour in an area.

#include "core/debuglog.h"
#include "core/platform.h"
#include "render/renderer.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStringList>

namespace tessaly::testing {

// Text colour of the labels in these tests: a colour no pattern uses.
// The debug log's texts without their time stamps, oldest first.
inline QStringList logTexts()
{
    QStringList out;
    for (const QString &l : tessaly::DebugLog::instance().lines())
        out.prepend(l.mid(l.indexOf(" : ") + 3));
    return out;
}

inline QColor labelColour() { return QColor(0xFF, 0x80, 0x00); }

inline RenderInputs grid(int tileX, int tileY, const QString &cols, const QString &rows,
                         const QString &background = QStringLiteral("25% Colour"))
{
    RenderInputs in;
    in.row.text[ColTileX] = QString::number(tileX);
    in.row.text[ColTileY] = QString::number(tileY);
    in.row.text[ColCols] = cols;
    in.row.text[ColRows] = rows;
    in.row.background = background;
    in.canvas.textColour = labelColour();
    in.canvas.dropShadow = false;
    in.canvas.largeText = false;
    return in;
}

// "#RRGGBB" for an opaque pixel, "#RRGGBBAA" (AA 00 opaque .. FF clear) otherwise.
inline QString px(const QImage &image, int x, int y)
{
    if (!image.valid(x, y))
        return QStringLiteral("outside");
    return colourToHashText(image.pixelColor(x, y));
}

inline bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// Pixels in area whose colour is within tolerance of colour.
inline int countColour(const QImage &image, const QRect &area, const QColor &colour, int tolerance = 0)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (near(image.pixelColor(x, y), colour, tolerance))
                ++n;
        }
    }
    return n;
}

// Bounding box of the pixels of one colour in area (null when none).
inline QRect boundsOf(const QImage &image, const QRect &area, const QColor &colour, int tolerance = 0)
{
    QRect box;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (near(image.pixelColor(x, y), colour, tolerance))
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

// Bounding box of every pixel that differs from background: text with its
// anti-aliased edges (null when none).
inline QRect inkBounds(const QImage &image, const QRect &area, const QColor &background)
{
    QRect box;
    const QRgb bg = background.rgba();
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (image.pixelColor(x, y).rgba() != bg)
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

// A colour-bar picture of the shipped size: red left half, blue right half.
inline QImage testBars()
{
    QImage bars(1920, 330, QImage::Format_ARGB32_Premultiplied);
    bars.fill(Qt::blue);
    QPainter p(&bars);
    p.fillRect(0, 0, 960, 330, Qt::red);
    return bars;
}

inline QImage solidPicture(int w, int h, const QColor &c)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(c);
    return image;
}

// An LED type of square tiles of mm millimetres.
inline ledType panel(const QString &pn, int mm, int watts, double kg)
{
    ledType t;
    t.pn = pn;
    t.hSize = mm;
    t.vSize = mm;
    t.pwr = watts;
    t.weight = kg;
    return t;
}

// The benchmark's grids: every box but the gradient on (tile IDs shown),
// the name in white large text with a drop shadow, a logo, colour bars and
// a blanked tile.
inline RenderInputs everyBox(int tileX, int tileY, const QString &cols, const QString &rows, const QString &name,
                             const QString &background = QStringLiteral("25% Colour"))
{
    RenderInputs in = grid(tileX, tileY, cols, rows, background);
    for (int c = FirstCheckColumn; c <= LastCheckColumn; ++c)
        in.row.setCheck(c, c != ColGrad);
    in.row.text[ColName] = name;
    in.row.type = QStringLiteral("P2.6");
    in.types = {panel(QStringLiteral("P2.6"), 500, 190, 7.5)};
    in.canvas.textColour = QColor(0xFF, 0xFF, 0xFF);
    in.canvas.largeText = true;
    in.canvas.dropShadow = true;
    in.logo = solidPicture(400, 200, QColor(30, 140, 220));
    in.colorbars = testBars();
    in.blank = {{0, 2, 2, true}};
    return in;
}

// Where picture first differs from expected, drawn as reference says
// (empty when nowhere).
inline QString firstDifference(const QImage &expected, const QImage &picture, const QString &reference)
{
    if (expected.size() != picture.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (expected.pixel(x, y) != picture.pixel(x, y))
                return QStringLiteral("pixel (%1,%2) is %3, %4 %5")
                    .arg(x).arg(y).arg(px(picture, x, y), reference, px(expected, x, y));
        }
    }
    return QString();
}

} // namespace tessaly::testing
