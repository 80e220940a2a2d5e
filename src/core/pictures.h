#pragma once
// The pictures shipped with the program and the built-in logos.

#include <QImage>

namespace tessaly {

enum class ProjectPicture {
    Colorbars, // colour bars the renderer scales into a grid's colour-bar band
    AppStrap,  // banner of the About window
    DropLogo,  // backdrop of the preferences window's logo drop area
    Charity,   // donation link picture of the About window
};

// The picture, loaded once; a null image when it cannot be read.
QImage projectPicture(ProjectPicture which);

// Built-in logo number index (1..19); a null image for other numbers.
QImage builtInLogo(int index);

} // namespace tessaly
