#pragma once
// The dark checkerboard of 20-pixel squares behind the editor canvas.

#include <QColor>
#include <QImage>
#include <QSize>

namespace tessaly {

namespace Checkerboard {
constexpr int Square = 20;
// The square at (0, 0) and every square whose column + row is even.
QColor firstColour(bool darkMode);  // dark mode #3B3B3B, else #212121
QColor secondColour();              // #2B2B2B in both appearances
} // namespace Checkerboard

// Fills the whole of image with the checkerboard. Squares are counted in the
// image's logical pixels (its device pixel ratio applied), from its top-left
// corner; every pixel is drawn, including partial squares at the edges.
void drawCheckerboard(QImage &image, bool darkMode);

// A new backdrop of logicalSize at the given device pixel ratio, filled.
QImage makeCheckerboard(QSize logicalSize, qreal devicePixelRatio, bool darkMode);

} // namespace tessaly
