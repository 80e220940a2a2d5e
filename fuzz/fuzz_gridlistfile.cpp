// The grid list reader on any bytes: no crash, no giant allocation; a file
// it accepts is written again, read back and must give the same document.
#include "files/gridlistfile.h"

#include <cstdint>
#include <cstdlib>

using namespace tessaly;

namespace {

// Colours go through rgba() where QColor's own equality would also compare the colour spec and
// 16-bit channels. A setting not listed here can change in the round trip unnoticed, so a new one
// has to be added.
bool sameCanvas(const CanvasSettings &a, const CanvasSettings &b)
{
    return a.outH == b.outH && a.outV == b.outV && a.canvasName == b.canvasName
        && a.textColour.rgba() == b.textColour.rgba() && a.gridColour == b.gridColour
        && a.tileIdStyle == b.tileIdStyle && a.TP == b.TP && a.raster == b.raster
        && a.originCursor == b.originCursor && a.transparentCanvas == b.transparentCanvas
        && a.largeText == b.largeText && a.dropShadow == b.dropShadow && a.gridNumbers == b.gridNumbers
        && a.gradStartCol.rgba() == b.gradStartCol.rgba();
}

bool sameRows(const QList<GridRow> &a, const QList<GridRow> &b)
{
    // Equal sizes first: the loop indexes b by a's count.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].text != b[i].text || a[i].background != b[i].background || a[i].type != b[i].type
            || a[i].checks != b[i].checks)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const GridListFileContent first = parseGridList(bytes, CanvasSettings());
    // Refused bytes end the run as a pass; only an accepted document has to survive the round
    // trip.
    if (!first.ok())
        return 0;
    const QByteArray text = gridListText(first.data, QStringLiteral("2.220-1728"));
    if (text.isEmpty())
        std::abort();
    // Both reads start from default settings, so a difference can only come from the bytes. The
    // written text must hold exactly one canvas element, however many the input had.
    const GridListFileContent second = parseGridList(text, CanvasSettings());
    if (!second.ok() || second.canvasElements != 1)
        std::abort();
    if (!sameCanvas(first.data.canvas, second.data.canvas) || !sameRows(first.data.rows, second.data.rows)
        || first.data.blank != second.data.blank)
        std::abort();
    // Without a canvas element in the input, the palettes may differ.
    if (first.canvasElements > 0 && first.data.customPalette != second.data.customPalette)
        std::abort();
    return 0;
}
