#pragma once
// The suggested file names of saved pictures: one grid, the canvas (plain,
// solo, mask) and the cursor overlay; the exports and the grid list build
// theirs with fittedFileName. Every name is a plain file name: the parts
// taken from grid and canvas names lose "/" and control characters, so a name
// never reaches into another folder, and '"' becomes "'", which the file
// dialog takes as typed; every other character stays. A name too long for the
// file system is cut short in its name part. The compositing script imports
// its pictures under these same names.

#include "core/safefile.h"

#include <QString>

namespace tessaly {

// Drops "/" and every control character (C0, DEL, C1) from text and turns
// each '"' into "'".
QString fileNameSafe(const QString &text);

// prefix + fileNameSafe(namePart) + suffix, the name part cut short at a
// character boundary (never inside a surrogate pair or a UTF-8 sequence) so
// that the whole name takes at most MaxReplaceableFileNameBytes: a file saved
// under it can be saved again, replacing it. Every made-up file name
// is built here: the size part and the extension always stay.
QString fittedFileName(const QString &prefix, const QString &namePart, const QString &suffix);

// A grid name as grid file names use it: the first two-character mark "\n"
// (backslash, n) becomes one space, then the first ">" is removed.
QString cleanedGridName(const QString &gridName);

// "Grid-" + cleaned name + "-" + W + "x" + H + ".png"
QString gridPictureName(const QString &gridName, int width, int height);
// "Canvas-" + canvas name + " " + W + "x" + H + ".png"
QString canvasPictureName(const QString &canvasName, int width, int height);
// "Canvas-" + canvas name + " " + grid name (not cleaned) + "-" + W + "x" + H + ".png"
QString soloCanvasPictureName(const QString &canvasName, const QString &gridName, int width, int height);
// "Canvas-Mask-" + canvas name + " " + W + "x" + H + ".png"
QString maskPictureName(const QString &canvasName, int width, int height);
// "Canvas-Cursor-" + canvas name + " " + W + "x" + H + ".png"
QString cursorPictureName(const QString &canvasName, int width, int height);

} // namespace tessaly
