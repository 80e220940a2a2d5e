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
    // The program's table of background patterns, in menu order.
    static const PaletteTable &standard();

    int size() const { return int(m_entries.size()); }
    QStringList names() const;
    bool contains(const QString &name) const;
    // The colour list text of name, or that of "25% Colour" when absent.
    QString lookup(const QString &name) const;
    const QList<QPair<QString, QString>> &entries() const { return m_entries; }

    void add(const QString &name, const QString &colours);

    // Parses a colour list text ("#RRGGBB,#RRGGBBAA,&cRRGGBB ...") into colours;
    // entries that do not read as a colour are skipped.
    static QList<QColor> parseColourList(const QString &text);

private:
    QList<QPair<QString, QString>> m_entries;
};

} // namespace tessaly
