/*
 * Builds picture file names from a fixed prefix, a given name and a size ending. Each picture-name
 * function hands its three parts to fittedFileName, which cleans the name part through
 * fileNameSafe and then cuts it to the bytes left over. Only the grid picture runs its name
 * through cleanedGridName first. Nothing is kept between calls, so the same inputs give the same
 * name.
 */
#include "core/picturenames.h"

#include <QFile>

namespace tessaly {

QString fileNameSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'/' || u < 0x20 || (u >= 0x7F && u <= 0x9F))
            continue;
        // The file dialog reads a typed name holding '"' as a list of quoted
        // names and would save under a piece of it ("B.png" for
        // 'Wall "B".png'): the name the dialog offers and the script imports
        // holds a single quote in its place.
        out.append(u == u'"' ? QLatin1Char('\'') : c);
    }
    return out;
}

// Only namePart is cleaned; prefix and suffix go in unchanged, so callers must pass parts already
// fit for a file name.
QString fittedFileName(const QString &prefix, const QString &namePart, const QString &suffix)
{
    const QString safe = fileNameSafe(namePart);
    // Prefix and suffix are paid for first. If they leave no room, the loop stops at once and the
    // name is just those two.
    qsizetype room = MaxReplaceableFileNameBytes - QFile::encodeName(prefix).size() - QFile::encodeName(suffix).size();
    qsizetype end = 0;
    while (end < safe.size()) {
        const char16_t u = safe.at(end).unicode();
        qsizetype units = 1;
        qsizetype bytes = 3; // also a lone surrogate, written as U+FFFD
        if (QChar::isHighSurrogate(u) && end + 1 < safe.size() && safe.at(end + 1).isLowSurrogate()) {
            units = 2;
            bytes = 4;
        } else if (u < 0x80) {
            bytes = 1;
        } else if (u < 0x800) {
            bytes = 2;
        }
        // With 5 bytes of room, "aéb€" takes 1 + 2 + 1 and ends before the 3-byte euro sign.
        // Nothing after the first misfit is tried.
        if (bytes > room)
            break;
        room -= bytes;
        end += units;
    }
    return prefix + safe.first(end) + suffix;
}

QString cleanedGridName(const QString &gridName)
{
    QString name = gridName;
    const qsizetype mark = name.indexOf(QStringLiteral("\\n"));
    if (mark >= 0)
        name.replace(mark, 2, QStringLiteral(" "));
    // "Top\nLeft>1" has become "Top Left>1" by now and leaves as "Top Left1".
    const qsizetype gt = name.indexOf(QLatin1Char('>'));
    if (gt >= 0)
        name.remove(gt, 1);
    return name;
}

static QString sizeText(int width, int height)
{
    return QString::number(width) + QLatin1Char('x') + QString::number(height) + QStringLiteral(".png");
}

QString gridPictureName(const QString &gridName, int width, int height)
{
    return fittedFileName(QStringLiteral("Grid-"), cleanedGridName(gridName),
                          QLatin1Char('-') + sizeText(width, height));
}

QString canvasPictureName(const QString &canvasName, int width, int height)
{
    return fittedFileName(QStringLiteral("Canvas-"), canvasName, QLatin1Char(' ') + sizeText(width, height));
}

QString soloCanvasPictureName(const QString &canvasName, const QString &gridName, int width, int height)
{
    // Both names are fitted as one part, so a long canvas name can push out some or all of the
    // grid name.
    return fittedFileName(QStringLiteral("Canvas-"), canvasName + QLatin1Char(' ') + gridName,
                          QLatin1Char('-') + sizeText(width, height));
}

QString maskPictureName(const QString &canvasName, int width, int height)
{
    return fittedFileName(QStringLiteral("Canvas-Mask-"), canvasName, QLatin1Char(' ') + sizeText(width, height));
}

QString cursorPictureName(const QString &canvasName, int width, int height)
{
    return fittedFileName(QStringLiteral("Canvas-Cursor-"), canvasName,
                          QLatin1Char(' ') + sizeText(width, height));
}

} // namespace tessaly
