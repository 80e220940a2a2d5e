#pragma once
// One LED type: a product of a maker with its tile size in pixels and
// millimetres, brightness, power and weight per tile.

#include <QList>
#include <QString>

namespace tessaly {

struct ledType
{
    QString mfr;       // manufacturer
    QString pn;        // product name; grids refer to their type by it
    int xSize = 0;     // tile width in pixels
    int ySize = 0;     // tile height in pixels
    int NITS = 0;      // brightness
    int pwr = 0;       // watts per tile
    int hSize = 0;     // tile width in millimetres
    int vSize = 0;     // tile height in millimetres
    double weight = 0; // kilograms per tile

    bool operator==(const ledType &) const = default;
};

using LedTypeList = QList<ledType>;

// The first entry whose product name equals pn, or nullptr.
const ledType *findLedType(const LedTypeList &types, const QString &pn);

} // namespace tessaly
