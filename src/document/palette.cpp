#include "document/palette.h"

#include "core/platform.h"

namespace tessaly {

const PaletteTable &PaletteTable::standard()
{
    static const PaletteTable table = [] {
        PaletteTable t;
        t.add(QStringLiteral("25% Colour"), QStringLiteral("#404040"));
        return t;
    }();
    return table;
}

QStringList PaletteTable::names() const
{
    QStringList out;
    for (const auto &e : m_entries)
        out.append(e.first);
    return out;
}

bool PaletteTable::contains(const QString &name) const
{
    for (const auto &e : m_entries) {
        if (e.first == name)
            return true;
    }
    return false;
}

QString PaletteTable::lookup(const QString &name) const
{
    for (const auto &e : m_entries) {
        if (e.first == name)
            return e.second;
    }
    for (const auto &e : m_entries) {
        if (e.first == QLatin1String("25% Colour"))
            return e.second;
    }
    return QString();
}

void PaletteTable::add(const QString &name, const QString &colours)
{
    m_entries.append({name, colours});
}

QList<QColor> PaletteTable::parseColourList(const QString &text)
{
    QList<QColor> out;
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString &p : parts) {
        if (const auto c = parseColourText(p))
            out.append(*c);
    }
    return out;
}

} // namespace tessaly
