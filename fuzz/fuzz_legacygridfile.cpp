// The legacy grid file reader on any bytes: no crash, and what it hands on
// stays within the format's fields and the menus' entries.
#include "files/legacygridfile.h"

#include <cstdint>
#include <cstdlib>

using namespace tessaly;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const LegacyGridFile file = parseLegacyGridFile(bytes);
    if (file.empty != bytes.isEmpty() || file.canvasFields.size() > LegacyCanvasFields)
        std::abort();
    const CanvasSettings c = legacyCanvas(file, CanvasSettings());
    if (c.TP < 0 || c.TP > 6 || c.tileIdStyle < 0 || c.tileIdStyle > 4)
        std::abort();
    const QList<GridRow> rows = legacyRows(file);
    if (rows.size() != file.grids.size())
        std::abort();
    for (const GridRow &r : rows) {
        if (r.check(ColGrad) || r.check(ColStats) || !r.type.isEmpty())
            std::abort();
    }
    return 0;
}
