/*
 * Searches by exact, case-sensitive name; the pointer returned lasts only while the list is
 * unchanged.
 */
#include "core/ledtype.h"

namespace tessaly {

const ledType *findLedType(const LedTypeList &types, const QString &pn)
{
    for (const ledType &t : types) {
        if (t.pn == pn)
            return &t;
    }
    return nullptr;
}

} // namespace tessaly
