/*
 * Turns numbers and colours into text and back. Val reads as far as the text makes a number and
 * ignores the rest; ValInt adds truncToInt to it. Str and Format write numbers, Format leaving NaN
 * and infinities to Str. Colour texts go through one 32-bit value with transparency in its top
 * byte: parseColourText builds it with hexRun, and the two colour writers take it apart after
 * colourToValue. The functions share no state.
 */
#include "core/platform.h"

#include <cmath>
#include <limits>

namespace tessaly {

namespace {

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Stops at the first digit the radix does not have, so "&b102" gives 2. The signed 32-bit rule
// holds for all three radices: "&hFFFFFFFF" is -1, while "&h100000000" is 4294967296.
double radixVal(const QString &t, int pos, int radix)
{
    quint64 v = 0;
    bool any = false;
    while (pos < t.size()) {
        const int d = hexDigit(t.at(pos));
        if (d < 0 || d >= radix)
            break;
        v = v * radix + d;
        any = true;
        ++pos;
    }
    if (!any)
        return 0;
    // Hexadecimal literals of 32 bits or fewer are signed 32-bit values.
    if (v <= 0xFFFFFFFFull && v > 0x7FFFFFFFull)
        return double(qint32(quint32(v)));
    return double(v);
}

} // namespace

double Val(const QString &text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    if (i + 1 < n && text.at(i) == QLatin1Char('&')) {
        const QChar k = text.at(i + 1).toLower();
        if (k == QLatin1Char('h'))
            return radixVal(text, i + 2, 16);
        if (k == QLatin1Char('o'))
            return radixVal(text, i + 2, 8);
        if (k == QLatin1Char('b'))
            return radixVal(text, i + 2, 2);
        // An unknown letter after the ampersand ends the reading, even with digits behind it:
        // "&x5" is 0.
        return 0;
    }
    QByteArray num;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        num.append(char(text.at(i++).unicode()));
    int digits = 0;
    // isDigit also accepts digits of other scripts; the test against 128 keeps those out, as the
    // cast to char would turn them into something else.
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        num.append(char(text.at(i++).unicode()));
        ++digits;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        num.append('.');
        ++i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            num.append(char(text.at(i++).unicode()));
            ++digits;
        }
    }
    // Digits on either side of the point count, so ".5" goes on from here, while a lone sign or
    // point is 0.
    if (digits == 0)
        return 0;
    // The exponent is gathered apart and joined only when it has digits: "3e2" is 300, but "3em"
    // is still 3.
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        int j = i + 1;
        QByteArray exp("e");
        if (j < n && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+')))
            exp.append(char(text.at(j++).unicode()));
        int expDigits = 0;
        while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128) {
            exp.append(char(text.at(j++).unicode()));
            ++expDigits;
        }
        if (expDigits > 0)
            num.append(exp);
    }
    bool ok = false;
    const double v = num.toDouble(&ok);
    // An overflow also clears ok, so "1e999" reads as 0 and not as infinity.
    return ok ? v : 0;
}

int truncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // The limits are compared as doubles before the cast, so 3e9 gives 2147483647; -2.9 gives -2.
    const double t = std::trunc(value);
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(t);
}

int ValInt(const QString &text)
{
    return truncToInt(Val(text));
}

QString Str(qint64 value)
{
    return QString::number(value);
}

QString Str(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const double whole = std::trunc(value);
    // Within this bound a whole double fits qint64 and prints in full; larger whole numbers go on
    // to the exponent form.
    if (value == whole && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // The sign is written apart from the whole part, because the whole part of -0.5 is 0 and would
    // lose it.
    const double a = std::fabs(value);
    // A half keeps its ".5" at any size, where seven significant digits
    // would round it away: that ending marks a half tile. Doubles with a
    // fraction stay below 2^53, so the whole part fits.
    if (a - std::fabs(whole) == 0.5)
        return (value < 0 ? QStringLiteral("-") : QString()) + QString::number(qint64(std::fabs(whole)))
            + QStringLiteral(".5");
    // Zero has already been answered as a whole number, so only true fractions fall under the
    // lower bound: 0.000001 gives "1.000000e-06".
    if (a >= 1e15 || a < 1e-5) {
        QString s = QString::asprintf("%.6e", value);
        return s;
    }
    // The 'g' form may choose an exponent by itself, as for 0.00005 ("5e-05"). Such values are
    // written again with seven decimals, "0.0000500", and trimmed below to "0.00005".
    QString s = QString::number(value, 'g', 7);
    if (s.contains(QLatin1Char('e')))
        s = QString::number(value, 'f', 7);
    // Zeros are cut only behind a point. 999999.96 rounds to "1000000", which has none and must
    // keep its zeros.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

// Works on the absolute value and adds the sign last. For 1234.5 and "#,##0", no decimals are
// asked for, so it rounds to 1235 and is grouped as "1,235".
QString Format(double value, const QString &pattern)
{
    if (std::isnan(value) || std::isinf(value))
        return Str(value);
    // Split the pattern into prefix, number part and suffix.
    int first = -1, last = -1;
    // The number part runs from the first to the last of the four pattern characters. Literals
    // between them are not written, and a full stop or comma in text after the number would be
    // taken into the number part.
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return pattern;
    const QString prefix = pattern.left(first);
    const QString suffix = pattern.mid(last + 1);
    const QString body = pattern.mid(first, last - first + 1);
    const int dot = body.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString fracPart = dot < 0 ? QString() : body.mid(dot + 1);
    const bool grouping = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int maxFrac = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const int minFrac = int(fracPart.count(QLatin1Char('0')));

    const bool negative = value < 0;
    const double scale = std::pow(10.0, maxFrac);
    // The tiny extra term makes up for binary fractions: 1.005 * 100 is held as slightly less than
    // 100.5, and without the term would round to 1.00 where 1.01 is expected.
    double rounded = std::floor(std::fabs(value) * scale + 0.5 + 1e-9) / scale;
    QString digits = QString::number(rounded, 'f', maxFrac);
    QString ip = digits, fp;
    const int d = digits.indexOf(QLatin1Char('.'));
    if (d >= 0) {
        ip = digits.left(d);
        fp = digits.mid(d + 1);
    }
    // Decimals asked for with '0' stay and those with '#' go when zero: 1.5 in "0.0#" is "1.50"
    // first and then "1.5".
    while (fp.size() > minFrac && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    // Without a '0' before the point the leading zero is dropped, so 0.5 in "#.0" gives ".5".
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(QLatin1Char('0'));
    if (grouping && ip.size() > 3) {
        QString g;
        int count = 0;
        for (int i = ip.size() - 1; i >= 0; --i) {
            g.prepend(ip.at(i));
            if (++count % 3 == 0 && i > 0)
                g.prepend(QLatin1Char(','));
        }
        ip = g;
    }
    QString out = ip;
    if (!fp.isEmpty())
        out += QLatin1Char('.') + fp;
    if (out.isEmpty())
        out = QStringLiteral("0");
    // The sign depends on the rounded value, so -0.04 in "0.0" gives "0.0" and not "-0.0".
    const bool isZero = rounded == 0.0;
    if (negative && !isZero)
        out.prepend(QLatin1Char('-'));
    return prefix + out + suffix;
}

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Flips Qt's alpha, so opaque red is 0x00FF0000 and fully clear red is 0xFFFF0000. colourFromValue
// flips it back.
quint32 colourToValue(const QColor &c)
{
    const QRgb rgb = c.rgba();
    const quint32 alpha = 255u - quint32(qAlpha(rgb));
    return (alpha << 24) | (quint32(qRed(rgb)) << 16) | (quint32(qGreen(rgb)) << 8) | quint32(qBlue(rgb));
}

QColor colourFromValue(quint32 value)
{
    const int alpha = 255 - int((value >> 24) & 0xFF);
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF), alpha);
}

namespace {

// The text must end exactly after count digits, so trailing characters are refused instead of
// ignored as Val does. At most eight digits fit the 32-bit result.
std::optional<quint32> hexRun(const QString &t, int from, int count)
{
    if (t.size() != from + count)
        return std::nullopt;
    quint32 v = 0;
    for (int i = from; i < from + count; ++i) {
        const int d = hexDigit(t.at(i));
        if (d < 0)
            return std::nullopt;
        v = (v << 4) | quint32(d);
    }
    return v;
}

} // namespace

std::optional<QColor> parseColourText(const QString &text)
{
    const QString t = text.trimmed();
    int start = -1;
    bool alphaFirst = false;
    if (t.startsWith(QLatin1Char('#')))
        start = 1;
    else if (t.startsWith(QLatin1String("&c"), Qt::CaseInsensitive))
        start = 2;
    else if (t.startsWith(QLatin1String("&h"), Qt::CaseInsensitive)) {
        start = 2;
        alphaFirst = true;
    }
    if (start < 0)
        return std::nullopt;
    const int len = int(t.size()) - start;
    // Six digits leave the top byte at 0, which is opaque in this scheme.
    if (len == 6) {
        const auto v = hexRun(t, start, 6);
        if (!v)
            return std::nullopt;
        return colourFromValue(*v);
    }
    if (len == 8) {
        const auto v = hexRun(t, start, 8);
        if (!v)
            return std::nullopt;
        if (alphaFirst)
            return colourFromValue(*v);
        // RRGGBBAA
        const quint32 rgb = *v >> 8;
        // The last byte moves to the front: "#FF000080" splits into FF0000 and 80 and becomes
        // 0x80FF0000, a Qt alpha of 127.
        const quint32 a = *v & 0xFF;
        return colourFromValue((a << 24) | rgb);
    }
    return std::nullopt;
}

QString colourToHashText(const QColor &c)
{
    const quint32 v = colourToValue(c);
    const quint32 a = v >> 24;
    QString s = QStringLiteral("#%1").arg(v & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    if (a != 0)
        s += QStringLiteral("%1").arg(a, 2, 16, QLatin1Char('0')).toUpper();
    return s;
}

QString colourToAmpCText(const QColor &c)
{
    const quint32 v = colourToValue(c);
    // Upper-casing the digits also turns the prefix into "&C", so it is put back at the end. The
    // digits hold no ampersand, so nothing else is replaced.
    return QStringLiteral("&c%1%2")
        .arg(v & 0xFFFFFF, 6, 16, QLatin1Char('0'))
        .arg(v >> 24, 2, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QLatin1String("&C"), QLatin1String("&c"));
}

} // namespace tessaly
