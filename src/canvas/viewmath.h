#pragma once
// The arithmetic of the editor view: the zoom steps, the scaled size of the
// shown picture, fit and 1:1, the scrollbars' numbers, panning, the wheel and
// the point-to-tile mapping used to blank tiles. Widget-free, so the rules can
// be tested on their own.

#include <QPoint>
#include <QSize>
#include <optional>

namespace tessaly {

// The shown picture's size at a zoom in percent: each side times
// (zoom / 100), the factor formed first, truncated toward zero. A negative or
// undefined product gives 0.
QSize scaledSize(QSize picture, double zoomPercent);

// One zoom step. The zoom is snapped to the multiple of 5 at or below its
// whole part first; in adds 5 (no upper bound), out takes 5 away and stops at
// 0. `changed` is false only when zooming out from a snapped 0, where nothing
// but the label is updated.
struct ZoomStep
{
    double zoom = 0;
    bool changed = true;
};
ZoomStep zoomInStep(double zoomPercent);
ZoomStep zoomOutStep(double zoomPercent);

// The zoom label text of a step ("55%") and of fit and 1:1 (rounded).
QString zoomStepLabel(double zoomPercent);
QString zoomRoundedLabel(double zoomPercent);

// The zoom that makes a picture side as long as the view side: view / picture
// x 100. Nothing when the picture side is not positive.
std::optional<double> fitZoom(int viewSide, int pictureSide);

// One scrollbar in the view's own numbers. The maximum may be 0 or negative
// while the bar is hidden; the value always lies in 0..max(maximum, 0) and
// the picture's offset on that axis is minus the value.
struct ScrollAxis
{
    int value = 0;
    int maximum = 100;
    bool visible = true;

    int clamped(int v) const;
};

// What a paint does to one axis: maximum = scaled side - view side; a picture
// that fits hides the bar and scrolls back to 0; one that stops fitting shows
// the bar from 0; a visible bar keeps its position, pulled back within a
// smaller maximum. Returns the axis after the paint.
ScrollAxis axisAfterPaint(ScrollAxis axis, int scaledSide, int viewSide);

// A drag step from the anchor: the values after moving both bars against the
// mouse by (dx, dy), or nothing when either bar would leave 0..maximum.
struct PanResult
{
    int hValue = 0;
    int vValue = 0;
};
std::optional<PanResult> panStep(const ScrollAxis &h, const ScrollAxis &v, int dx, int dy);

// The wheel without Alt: a bar's value plus delta x 2.5, the sum truncated.
int wheelScrollValue(int value, int delta);

// The tile under a point of the editor canvas for blanking: the point is
// taken back through the scroll offset and the zoom into picture pixels and
// then into a tile column and row counted from 1, the way the renderer lays
// the tiles out: a count ending in ".5" has one half tile, at the left or
// right (columns) and at the top or bottom (rows). Only points on the grid
// count (0 <= p < the grid's side in picture pixels); nothing for a point
// outside it, a zoom or tile side that is not positive, or an empty grid.
struct TileHit
{
    int col = 0;
    int row = 0;
    bool operator==(const TileHit &) const = default;
};
struct TileLayout
{
    int tileW = 0;
    int tileH = 0;
    double cols = 0;
    double rows = 0;
    bool halfColRight = false; // else at the left
    bool halfRowBottom = true; // else at the top
};
std::optional<TileHit> tileAtPoint(QPoint point, int xScroll, int yScroll, double zoomPercent,
                                   const TileLayout &grid);

} // namespace tessaly
