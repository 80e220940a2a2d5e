#pragma once
// The palette table: background pattern names to colour list texts, in a
// fixed order. A name the table lacks reads as "25% Colour".

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tessaly {

class PaletteTable
{
public:
    // The program's table of background patterns, in menu order (61 entries).
    static const PaletteTable &standard();

    // The colour list that stands in for a name the table does not hold
    // (the colours of "25% Colour").
    static QString fallbackColours();

    int size() const { return int(m_entries.size()); }
    QStringList names() const;
    bool contains(const QString &name) const;
    // The colour list text of name, or fallbackColours() when absent. The
    // exact name wins; otherwise a name differing only in letter case matches
    // (names read from edited grid list files).
    QString lookup(const QString &name) const;
    const QList<QPair<QString, QString>> &entries() const { return m_entries; }

    void add(const QString &name, const QString &colours);

    // Reads a colour list text: pieces separated by ",", each "#" or "&c"
    // followed by hexadecimal digits (RRGGBB opaque, RRGGBBAA with AA 00
    // opaque). Every piece gives exactly one colour, in order, so an empty
    // piece (a doubled or trailing comma) still counts; see readColour().
    static QList<QColor> parseColourList(const QString &text);

    // One piece of a colour list. Blanks around are ignored. Six or eight
    // digits read as written; fewer than six are completed with zeros on the
    // right ("#3e3d" reads as #3e3d00), seven take a zero alpha digit, more
    // than eight keep the first eight ("#3F3F3F0000" reads as #3F3F3F00).
    // Anything else (no digits, other characters) reads as the value 0,
    // opaque black.
    static QColor readColour(const QString &piece);

private:
    QList<QPair<QString, QString>> m_entries;
};

} // namespace tessaly
