// Composition, refresh path and the editor view of the main window.
#include "document/window1.h"

#include <QPainter>

namespace tessaly {

void Window1::UpdateScreen(bool) {}
void Window1::OutCanvasUpdate(bool) {}
void Window1::OutCursor() {}
void Window1::OutMask() {}
void Window1::canvasGridSelect(int) {}
void Window1::createBuffer() {}
void Window1::bgGrid(int, int) {}
void Window1::FitH() {}
void Window1::FitV() {}
void Window1::OnetoOne() {}
void Window1::zoomIn() {}
void Window1::zoomOut() {}
void Window1::Canvas1_Paint(QPainter &, const QRect &) {}
bool Window1::Canvas1_MouseDown(int, int) { return true; }
void Window1::Canvas1_MouseDrag(int, int) {}
void Window1::Canvas1_MouseUp(int, int, Qt::KeyboardModifiers) {}
bool Window1::Canvas1_MouseWheel(int, int, int, int, bool) { return false; }
bool Window1::Canvas1_KeyDown(int) { return false; }
void Window1::HorizontalScrollBar_ValueChanged() {}
void Window1::VerticalScrollBar_ValueChanged() {}

} // namespace tessaly
