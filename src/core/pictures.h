#pragma once
// The pictures shipped with the program and the built-in logos.

#include <QByteArray>
#include <QImage>

namespace tessaly {

enum class ProjectPicture {
    Colorbars, // colour bars the renderer scales into a grid's colour-bar band (1920 x 330)
    AppStrap,  // banner of the About window (348 x 94)
    DropLogo,  // backdrop of the preferences window's logo drop area (164 x 164 points)
    Charity,   // donation link picture of the About window (354 x 100)
};

// The picture, loaded once and then answered from memory; a null image when
// it cannot be read (the next call tries again). DropLogo comes in the
// representation that suits the screen, its device pixel ratio set.
QImage projectPicture(ProjectPicture which);

// Built-in logo number (1 to 20, there is no 13); a null image for other numbers.
QImage builtInLogo(int number);
// The logo's PNG file as standard Base64 text; empty for other numbers.
QByteArray builtInLogoBase64(int number);

// The logo the preference "icon" chooses and the transparency (percent,
// 0 opaque) it is drawn with. 101 to 120 choose the same as 1 to 20; every
// number that names no logo chooses logo 1.
struct LogoChoice
{
    int number = 1;
    int transparency = 65;
    bool operator==(const LogoChoice &) const = default;
};
LogoChoice chooseLogo(int iconPreference);

// Decodes the Base64 text of a PNG file in memory; a null image when the
// text does not hold a picture.
QImage decodePngBase64(const QByteArray &base64);

} // namespace tessaly
