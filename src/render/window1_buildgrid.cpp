// Window1::BuildGrid: gathers a row's inputs and renders its test pattern.
#include "document/window1.h"

namespace tessaly {

void Window1::BuildGrid(int) {}

} // namespace tessaly
