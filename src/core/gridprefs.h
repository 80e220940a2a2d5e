#pragma once
// The preferences that shape the grid pictures and the canvas, read in one
// place for the renderer, the composition and the view, with the store's
// typed reads (a stored true, "True", 1 or "1" are all true). Numbers are held
// to their ranges here, so a hand-edited file never reaches the drawing code.

#include "core/prefranges.h"
#include "core/prefs.h"

#include <QString>

namespace tessaly {

struct GridPrefs
{
    QString customColour = QStringLiteral("#1B8F8B00,#6BD83500,#2F3E9200"); // "Custom Colour" list
    bool halfTilePos = true;  // a half row at the bottom (else the top)
    bool halfTileCol = false; // a half column at the right (else the left)
    int defRasterSize = 1;    // raster thickness less one; label and logo margins
    bool brCursor = false;    // the bottom-right cursor label
    bool omitWeight = true;   // no weight in the statistics
    bool fullcursor = true;   // full origin lines from the canvas edges
    int maskOffset = 0;       // inset of the mask holes (all-grids mode)
};

// The preferences as stored now; the defaults above when there is no store.
inline GridPrefs readGridPrefs()
{
    GridPrefs p;
    Prefs *store = PreferencesModule::Preferences();
    if (!store)
        return p;
    p.customColour = store->textValue(QStringLiteral("CustomColour"));
    p.halfTilePos = store->boolValue(QStringLiteral("halfTilePos"));
    p.halfTileCol = store->boolValue(QStringLiteral("halfTileCol"));
    p.defRasterSize = kRasterSizeRange.clamp(store->intValue(QStringLiteral("defRasterSize")));
    p.brCursor = store->boolValue(QStringLiteral("brCursor"));
    p.omitWeight = store->boolValue(QStringLiteral("omitWeight"));
    p.fullcursor = store->boolValue(QStringLiteral("fullcursor"));
    p.maskOffset = kMaskOffsetRange.clamp(store->intValue(QStringLiteral("maskOffset")));
    return p;
}

} // namespace tessaly
