/*
 * Turns the bytes of a legacy grid file into lists of trimmed fields, and those lists into canvas
 * settings and grid rows. parseLegacyGridFile gives no field a meaning; it only cuts lines and
 * counts what is surplus or lacking. legacyCanvas and legacyRows then interpret the result by
 * field position without changing it, so either can run first.
 */
#include "files/legacygridfile.h"

#include "core/platform.h"
#include "files/gridlistfile.h"

#include <QStringDecoder>
#include <algorithm>

namespace tessaly {

namespace {

QStringList fieldsOf(const QString &line, int keep, int *surplus, bool *shortLine)
{
    // Splitting an empty line yields one empty field, so a blank line between grids counts as
    // short and still becomes a row.
    QStringList fields = line.split(QLatin1Char(','));
    if (fields.size() < keep)
        *shortLine = true;
    if (fields.size() > keep) {
        *surplus += int(fields.size()) - keep;
        fields.resize(keep);
    }
    for (QString &f : fields)
        f = f.trimmed();
    return fields;
}

bool flag(const QString &field) { return field.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0; }

// With 7 entries the result lies in 0 to 6: a field of 9 becomes 6 and -1 becomes 0.
int index(const QString &field, int entries) { return std::clamp(ValInt(field), 0, entries - 1); }

} // namespace

LegacyGridFile parseLegacyGridFile(const QByteArray &bytes)
{
    LegacyGridFile out;
    if (bytes.isEmpty())
        return out;
    out.empty = false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    // The first line is the canvas record, so it does not count towards the grid limit.
    if (lines.size() - 1 > MaxGridListGrids) {
        out.tooLarge = true;
        return out;
    }
    out.canvasFields = fieldsOf(lines.first(), LegacyCanvasFields, &out.surplusFields, &out.oldLooking);
    for (qsizetype i = 1; i < lines.size(); ++i)
        out.grids.append(fieldsOf(lines.at(i), LegacyGridFields, &out.surplusFields, &out.oldLooking));
    return out;
}

CanvasSettings legacyCanvas(const LegacyGridFile &file, const CanvasSettings &base)
{
    CanvasSettings c = base;
    const QStringList &f = file.canvasFields;
    // A field that is present but empty still overwrites its setting; an empty flag, for instance,
    // reads as false.
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QString &v = f.at(i);
        switch (i) {
        case 0: c.outH = v; break;
        case 1: c.outV = v; break;
        case 2: c.raster = flag(v); break;
        case 3: c.originCursor = flag(v); break;
        case 4: c.largeText = flag(v); break;
        case 5: c.textColour = colourFromValue(colourValueOf(v)); break;
        case 6: break; // not used
        case 7: c.canvasName = v; break;
        case 8: c.TP = index(v, 7); break;
        case 9: c.tileIdStyle = index(v, 5); break;
        case 10: c.dropShadow = flag(v); break;
        default: break;
        }
    }
    return c;
}

QList<GridRow> legacyRows(const LegacyGridFile &file)
{
    QList<GridRow> rows;
    rows.reserve(file.grids.size());
    for (const QStringList &f : file.grids) {
        GridRow row;
        for (qsizetype i = 0; i < f.size(); ++i) {
            if (i <= ColName)
                row.text[size_t(i)] = f.at(i);
            else if (i == ColBackground)
                row.background = f.at(i);
            else
                row.setCheck(int(i), flag(f.at(i)));
        }
        rows.append(row);
    }
    return rows;
}

} // namespace tessaly
