#pragma once
// Helpers for the canvas tests: grid rows that already hold a picture of one
// colour, as if the renderer had drawn them.

#include "core/platform.h"
#include "document/gridrow.h"

#include <QColor>
#include <QImage>

namespace tessaly::testing {

// A grid of tileX x tileY tiles, cols x rows of them, at (ox, oy), whose
// picture is filled with one colour (no picture when its size reads as 0).
inline GridRow solidGrid(int tileX, int tileY, const QString &cols, const QString &rows,
                         const QString &ox = QStringLiteral("0"), const QString &oy = QStringLiteral("0"),
                         const QColor &fill = QColor(0, 0, 120))
{
    GridRow g;
    g.text = {QString::number(tileX), QString::number(tileY), cols, rows, ox, oy, QStringLiteral("G")};
    const int w = truncToInt(tileX * Val(cols));
    const int h = truncToInt(tileY * Val(rows));
    if (w > 0 && h > 0) {
        g.picture = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        g.picture.fill(fill);
    }
    return g;
}

} // namespace tessaly::testing
