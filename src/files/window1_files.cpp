// Grid list files and picture saving of the main window.
#include "document/window1.h"

namespace tessaly {

void Window1::LoadFileXml(const QString &) {}
void Window1::LoadFile(const QString &) {}
void Window1::SaveFileXml(bool) {}
void Window1::saveCanvas() {}
void Window1::saveGrid() {}

} // namespace tessaly
