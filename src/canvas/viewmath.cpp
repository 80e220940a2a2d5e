#include "canvas/viewmath.h"

#include "core/platform.h"
#include "document/gridrow.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace tessaly {

QSize scaledSize(QSize picture, double zoomPercent)
{
    const double factor = zoomPercent / 100.0;
    const int w = truncToInt(picture.width() * factor);
    const int h = truncToInt(picture.height() * factor);
    return QSize(std::max(w, 0), std::max(h, 0));
}

static int snappedZoom(double zoomPercent)
{
    // Whole part, then down to the multiple of 5 (integer division truncates).
    const int whole = truncToInt(zoomPercent);
    return 5 * (whole / 5);
}

ZoomStep zoomInStep(double zoomPercent)
{
    const int s = snappedZoom(zoomPercent);
    return {double(s) + 5.0, true};
}

ZoomStep zoomOutStep(double zoomPercent)
{
    const int s = snappedZoom(zoomPercent);
    if (s > 0)
        return {double(s) - 5.0, true};
    return {0.0, false};
}

QString zoomStepLabel(double zoomPercent)
{
    return Str(zoomPercent) + QLatin1Char('%');
}

QString zoomRoundedLabel(double zoomPercent)
{
    // Round half away from zero, as the program's Round does.
    return Str(double(std::round(zoomPercent))) + QLatin1Char('%');
}

std::optional<double> fitZoom(int viewSide, int pictureSide)
{
    if (pictureSide <= 0)
        return std::nullopt;
    return double(viewSide) / double(pictureSide) * 100.0;
}

int ScrollAxis::clamped(int v) const
{
    return std::clamp(v, 0, std::max(maximum, 0));
}

ScrollAxis axisAfterPaint(ScrollAxis axis, int scaledSide, int viewSide)
{
    axis.maximum = scaledSide - viewSide;
    if (scaledSide <= viewSide) {
        axis.visible = false;
        axis.value = 0;
    } else if (!axis.visible) {
        axis.visible = true;
        axis.value = 0;
    } else {
        axis.value = axis.clamped(axis.value);
    }
    return axis;
}

std::optional<PanResult> panStep(const ScrollAxis &h, const ScrollAxis &v, int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return std::nullopt;
    return PanResult{h.clamped(h.value - dx), v.clamped(v.value - dy)};
}

int wheelScrollValue(int value, int delta)
{
    return truncToInt(value + delta * 2.5);
}

// Index (from 1) of the tile covering position p along one side, given the
// tile size, the number of tiles (whole count after raising a half) and
// where the half tile sits; 0 past the drawn tiles (a count such as 4.25
// leaves a strip of picture that no tile covers).
static int tileIndex(double p, int tile, int count, bool hasHalf, bool halfAtEnd)
{
    const int half = tile / 2;
    double index;
    if (hasHalf && !halfAtEnd)
        index = p < half ? 1 : std::floor((p - half) / tile) + 2;
    else
        index = std::floor(p / tile) + 1;
    return index <= count ? int(index) : 0;
}

std::optional<TileHit> tileAtPoint(QPoint point, int xScroll, int yScroll, double zoomPercent,
                                   const TileLayout &grid)
{
    if (!(zoomPercent > 0) || !std::isfinite(zoomPercent) || grid.tileW <= 0 || grid.tileH <= 0)
        return std::nullopt;
    if (!(grid.cols > 0) || !(grid.rows > 0))
        return std::nullopt;
    const QSize gridSize = gridPictureSize(grid.tileW, grid.tileH, grid.cols, grid.rows);
    const double gridW = gridSize.width();
    const double gridH = gridSize.height();
    const double px = (point.x() - xScroll) * (100.0 / zoomPercent);
    const double py = (point.y() - yScroll) * (100.0 / zoomPercent);
    if (px < 0 || py < 0 || px >= gridW || py >= gridH)
        return std::nullopt;

    const bool halfCol = countHasHalf(grid.cols);
    const bool halfRow = countHasHalf(grid.rows);
    // The renderer lays out the whole tiles of a count plus the half tile.
    const int colCount = int(std::floor(laidOutCount(grid.cols)));
    const int rowCount = int(std::floor(laidOutCount(grid.rows)));
    TileHit hit;
    hit.col = tileIndex(px, grid.tileW, colCount, halfCol, grid.halfColRight);
    hit.row = tileIndex(py, grid.tileH, rowCount, halfRow, grid.halfRowBottom);
    if (hit.col < 1 || hit.row < 1)
        return std::nullopt;
    return hit;
}

} // namespace tessaly
