#pragma once
// Number and colour texts as the program reads and writes them.
//
// Grid list cells, canvas fields and the LED type file keep numbers as text;
// they are read with Val (the leading number of the text, 0 when there is none)
// and written with Str / Format. Colours travel as 32-bit values whose alpha
// byte counts transparency (0 opaque, 255 clear), the reverse of Qt's alpha.

#include <QColor>
#include <QString>
#include <optional>

namespace tessaly {

// The leading number of a text: optional blanks, sign, digits, fraction and
// exponent; "&h", "&o" and "&b" prefixes read hexadecimal, octal and binary.
// A text that does not begin with a number reads as 0.
double Val(const QString &text);

// Val truncated toward zero and clamped into the int range; NaN reads as 0.
int ValInt(const QString &text);

// Truncates toward zero into the int range; NaN and infinities give 0 or the
// range limit instead of undefined behaviour.
int truncToInt(double value);

// A number as text: whole numbers without fraction, a half with ".5" at the
// end ("1234567.5"), others with up to seven significant digits ("0.29",
// "0.3333333"), large ones in exponent form.
QString Str(double value);
QString Str(qint64 value);
inline QString Str(int value) { return Str(qint64(value)); }

// Formats with a pattern of '#', '0', '.', ',' and literal characters, such as
// "#0.0", "0.00" or "#,##0". Rounds half away from zero.
QString Format(double value, const QString &pattern);

// Compares two texts without regard to letter case.
bool sameText(const QString &a, const QString &b);

// Colour values: 0xAARRGGBB with the program's alpha (0 opaque, 255 clear).
quint32 colourToValue(const QColor &c);
QColor colourFromValue(quint32 value);

// Reads "&cRRGGBB", "&cRRGGBBAA", "#RRGGBB", "#RRGGBBAA" (AA: 00 opaque) and
// "&hAARRGGBB" / "&hRRGGBB". Digits in either case, blanks around ignored.
std::optional<QColor> parseColourText(const QString &text);

// "#RRGGBB" (opaque) or "#RRGGBBAA" when the colour is not fully opaque.
QString colourToHashText(const QColor &c);
// "&cRRGGBBAA", always with the alpha byte.
QString colourToAmpCText(const QColor &c);

} // namespace tessaly
