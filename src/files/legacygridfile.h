#pragma once
// The legacy grid file (.ty2), read only: comma-separated text, one record a
// line. Line 1 holds 11 canvas fields, every further line 16 fields of one
// grid. No quoting: a field never holds a comma. Fields are trimmed.

#include "document/gridrow.h"
#include "files/gridlistfile.h" // MaxGridListGrids

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace tessaly {

constexpr int LegacyCanvasFields = 11;
constexpr int LegacyGridFields = 16;

struct LegacyGridFile
{
    bool empty = true;          // no text at all: nothing is replaced
    QStringList canvasFields;   // at most 11, trimmed
    QList<QStringList> grids;   // at most 16 trimmed fields each
    int surplusFields = 0;      // fields beyond 11 / 16, all lines together
    bool oldLooking = false;    // some line had fewer fields than its record
    bool tooLarge = false;      // more grid lines than a grid list may hold: nothing read
};

// Surplus fields beyond this many are not reported one by one.
constexpr int MaxLegacySurplusMessages = 10;

// Reads the text: UTF-8, or Latin-1 when it is no valid UTF-8; lines end at
// a line feed (a carriage return before it is trimmed with the last field);
// a line feed at the very end ends the last line and adds none.
LegacyGridFile parseLegacyGridFile(const QByteArray &bytes);

// The canvas settings after the canvas line: the fields present replace
// their settings, the rest keep base. Indexes are clamped into their menus.
CanvasSettings legacyCanvas(const LegacyGridFile &file, const CanvasSettings &base);

// One grid row per grid line; missing fields give empty texts and clear
// check boxes; Grad, Stats and the LED type stay empty.
QList<GridRow> legacyRows(const LegacyGridFile &file);

} // namespace tessaly
