#pragma once
// One LED type: a product of a maker with its tile size in pixels and
// millimetres, brightness, power and weight per tile.

#include <QList>
#include <QtGlobal>
#include <QString>

namespace tessaly {

struct ledType
{
    QString mfr;       // manufacturer
    QString pn;        // product name; grids refer to their type by it
    // Whole numbers of the list file, kept in 64 bits as written.
    qint64 xSize = 0;  // tile width in pixels
    qint64 ySize = 0;  // tile height in pixels
    qint64 NITS = 0;   // brightness
    qint64 pwr = 0;    // watts per tile
    qint64 hSize = 0;  // tile width in millimetres
    qint64 vSize = 0;  // tile height in millimetres
    double weight = 0; // kilograms per tile

    bool operator==(const ledType &) const = default;
};

using LedTypeList = QList<ledType>;

// The first entry whose product name equals pn, or nullptr.
const ledType *findLedType(const LedTypeList &types, const QString &pn);

} // namespace tessaly
