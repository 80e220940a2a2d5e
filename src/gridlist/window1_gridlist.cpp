// Grid list editing operations of the main window.
#include "document/window1.h"

namespace tessaly {

void Window1::createGrid() {}
void Window1::DeleteList() {}
void Window1::hCenter() {}
void Window1::vCenter() {}
bool Window1::statsWarning() { return true; }

} // namespace tessaly
