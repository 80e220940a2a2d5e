// Exports for media tools.
#include "document/window1.h"

namespace tessaly {

void Window1::AfterEffect(bool) {}
void Window1::ResolumeExport() {}
void Window1::svgExport() {}

} // namespace tessaly
