#include "document/palette.h"

#include "core/platform.h"

namespace tessaly {

const PaletteTable &PaletteTable::standard()
{
    // The lambda runs on the first call only and its result lives until the program ends, so
    // references and pointers to the table, such as Window1's palette, stay valid.
    static const PaletteTable table = [] {
        PaletteTable t;
        const auto add = [&t](const char *name, const char *colours) {
            t.add(QString::fromUtf8(name), QString::fromLatin1(colours));
        };
        // Entry order is the order names() returns. In an eight-digit colour the last two digits
        // are the alpha, where 00 is opaque: "#000000ff" is fully transparent black, "#9400d300"
        // an opaque colour.
        add("100% Colour", "#ff00ff,#00ffff,#ffff00,#0000ff,#00ff00,#ff0000");
        add("50% Colour", "#7e007e,#007e7e,#7e7e00,#00007e,#007e00,#7e0000");
        add("25% Colour", "#3F003F,#003F3F,#3F3F00,#00003F,#003F00,#3F0000");
        add("Full H Colour sweep", "#000000ff");
        add("Full V Colour sweep", "#000000ff");
        add("Full RGB", "#FF0000,#00FF00,#0000FF");
        add("50% RGB", "#7e0000,#007e00,#00007e");
        add("25% RGB", "#3F0000,#003F00,#00003F");
        add("Full CMY", "#00FFFF,#FF00FF,#ffff00");
        add("50% CMY", "#007e7e,#7e007e,#7e7e00");
        add("25% CMY", "#003e3e,#3e003e,#3f3f00");
        add("Rainbow", "#9400d300,#0000ff00,#00ff0000,#ffff0000,#ff7f0000,#ff000000");
        add("Fruit", "#52B13600,#FbAA1F00,#F06d1900,#D6223000,#82268500,#118AD300");
        add("Search", "#346df1,#d02e2a,#e7a009,#346df1,#178f46,#d02e2a");
        add("Glazed", "#ec381b,#6eb005,#1291eb,#fdac09,#606060");
        add("Union", "#012169,#c8102e,#ffffff");
        add("Charity", "#D0001E00,#5289C900,#09519B00");
        add("Connected", "#138DCF,#1A9980,#E15319,#399C32,#EF2E30,#F1961B,#FC4E41");
        add("Freedom", "#0057b7,#ffd700");
        add("Freedom Flag", "#0057b7,#ffd700");
        add("White", "#FFFFFF");
        add("Gray", "#7f7f7f");
        add("Black", "#000000");
        add("Transparent", "#000000ff");
        add("Black/White", "#000000,#FFFFFF");
        add("Light Gray/Dark Gray", "#3f3f3f,#7E7E7E");
        add("Grayscale V", "#3F3F3F00,#33333300,#66666600,#99999900,#CCCCCC00,#FFFFFF00");
        add("Grayscale H", "#3F3F3F00,#33333300,#66666600,#99999900,#CCCCCC00,#FFFFFF00");
        add("Reduced/Full Check", "#000000,#101010,#ebebeb,#ffffff");
        add("Full Red", "#FF000000");
        add("Red", "#dd3c46");
        add("Red/Gray", "#dd3c46,#3F3F3F");
        add("Alt Red", "#FF000000,#CC000000");
        add("Full Green", "#00FF0000");
        add("Green", "#2baa3a");
        add("Green/Gray", "#2baa3a,#3F3F3F");
        add("Alt Green", "#00FF0000,#00CC0000");
        add("Full Blue", "#0000FF00");
        add("Blue", "#0048c3");
        add("Blue/Gray", "#0048c3,#3F3F3F");
        add("Alt Blue", "#0000FF00,#0000CC00");
        add("Full Red/Green", "#ff0000,#00ff00");
        add("Full Green/Blue", "#00ff00,#0000ff");
        add("Full Blue/Red", "#0000ff,#ff0000");
        add("Red/Green", "#dd3c46,#2baa3a");
        add("Green/Blue", "#2baa3a,#0048c3");
        add("Blue/Red", "#0048c3,#dd3c46");
        add("Yellow", "#f4d51a");
        add("Yellow/Gray", "#f4d51a,#3f3f3f");
        add("Cyan", "#00CBCB00");
        add("Cyan/Gray", "#00CBCB00,#3f3f3f");
        add("Magenta", "#B200B200");
        add("Magenta/Gray", "#B200B200,#3f3f3f");
        add("Orange", "#ff5722");
        add("Orange/Gray", "#ff5722,#3f3f3f");
        add("Aqua", "#0ea7b5");
        add("Aqua/Gray", "#0ea7b5,#3f3f3f");
        add("Purple", "#9c6fda");
        add("Purple/Gray", "#9c6fda,#3f3f3f");
        add("Veg", "#b80a46,#5e362c,#622d4b,#4f5514,#c96f1c,#bbc467");
        add("Camouflauge", "#50523c,#d6cab4,#dbbe95,#394730,#3e3d,#394730,#382225,#802021");
        return t;
    }();
    return table;
}

QString PaletteTable::fallbackColours()
{
    // The same text as the "25% Colour" entry in standard(), written a second time so that it also
    // serves a table without that entry. A change to one has to be made in the other.
    return QStringLiteral("#3F003F,#003F3F,#3F3F00,#00003F,#003F00,#3F0000");
}

QStringList PaletteTable::names() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const auto &e : m_entries)
        out.append(e.first);
    return out;
}

bool PaletteTable::contains(const QString &name) const
{
    // Compares exactly, unlike lookup(): the standard table does not contain "red", yet
    // lookup("red") finds "Red".
    for (const auto &e : m_entries) {
        if (e.first == name)
            return true;
    }
    return false;
}

QString PaletteTable::lookup(const QString &name) const
{
    // The exact pass has to finish before the looser one starts. In a table holding "RED" and then
    // "Red", a single mixed pass would answer "Red" with the colours of "RED".
    for (const auto &e : m_entries) {
        if (e.first == name)
            return e.second;
    }
    for (const auto &e : m_entries) {
        if (sameText(e.first, name))
            return e.second;
    }
    return fallbackColours();
}

void PaletteTable::add(const QString &name, const QString &colours)
{
    // Does not look for the name first. A second entry of the same name would show up in names()
    // and size(), while lookup() goes on returning the first one's colours.
    m_entries.append({name, colours});
}

QColor PaletteTable::readColour(const QString &piece)
{
    const QString t = piece.trimmed();
    int start = -1;
    if (t.startsWith(QLatin1Char('#')))
        start = 1;
    else if (t.startsWith(QLatin1String("&c"), Qt::CaseInsensitive))
        start = 2;
    // Without a known prefix digits stays empty, which makes hex false, so "FF0000" with no "#"
    // reads as opaque black.
    QString digits = start < 0 ? QString() : t.mid(start);
    bool hex = !digits.isEmpty();
    for (const QChar ch : digits) {
        if (!ch.isDigit() && !(ch.toLower() >= QLatin1Char('a') && ch.toLower() <= QLatin1Char('f'))) {
            hex = false;
            break;
        }
    }
    if (!hex)
        return colourFromValue(0); // opaque black
    // Brings the count to six or eight before the shared parser sees it: "F00" becomes F00000, not
    // the doubled FF0000 of web colours, and "1234567" becomes 12345670.
    if (digits.size() < 6)
        digits = digits.leftJustified(6, QLatin1Char('0'));
    else if (digits.size() == 7)
        digits += QLatin1Char('0');
    else if (digits.size() > 8)
        digits.truncate(8);
    if (const auto c = parseColourText(QStringLiteral("&c") + digits))
        return *c;
    return colourFromValue(0);
}

QList<QColor> PaletteTable::parseColourList(const QString &text)
{
    QList<QColor> out;
    // split() keeps empty pieces and gives one piece even for an empty text, so the result has at
    // least one colour: "#fff000,," gives three, the last two black.
    const QStringList parts = text.split(QLatin1Char(','));
    out.reserve(parts.size());
    for (const QString &p : parts)
        out.append(readColour(p));
    return out;
}

} // namespace tessaly
