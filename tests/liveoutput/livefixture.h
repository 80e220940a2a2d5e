#pragma once
// Helpers for the live output window tests: a main window with a small
// canvas, and where the bars are in a frame.

#include "core/datafolder.h"
#include "core/services.h"
#include "core/tessalyapp.h"
#include "document/window1.h"
#include "liveoutput/window2.h"

#include "core/sharedcontrols.h"

#include <QCheckBox>
#include <QSlider>
#include <QTableView>
#include <QImage>
#include <QTest>

namespace tessaly::testing {

inline void quietServices(const QString &dataFolder)
{
    setDataFolderOverride(dataFolder);
    Services::setDarkModeOverride(false);
    Services::setAltKeyOverride(false);
}

// The main window, shown, with a small first grid: renders stay quick and
// on the main thread (the thread sanitizer cannot see the renderer's pool).
inline Window1 *shownMainWindow()
{
    Window1 *w = Window1::instance();
    GridDocument *d = w->document();
    d->setCellText(0, ColTileX, QStringLiteral("20"));
    d->setCellText(0, ColTileY, QStringLiteral("20"));
    d->setCellText(0, ColCols, QStringLiteral("4"));
    d->setCellText(0, ColRows, QStringLiteral("3"));
    d->setCellText(0, ColOffsetX, QStringLiteral("100"));
    d->setCellText(0, ColOffsetY, QStringLiteral("50"));
    if (!w->isVisible()) {
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            return nullptr;
    }
    w->BuildGrid(0);
    return w;
}

// The first run of columns in row y whose pixels are `colour`, as
// (first, count); (-1, 0) when there is none.
inline QPair<int, int> runOf(const QImage &img, int y, const QColor &colour)
{
    int first = -1;
    int count = 0;
    for (int x = 0; x < img.width(); ++x) {
        if (img.pixelColor(x, y) == colour) {
            if (first < 0)
                first = x;
            ++count;
        } else if (first >= 0) {
            break;
        }
    }
    return {first, count};
}

// The same along a column.
inline QPair<int, int> runDown(const QImage &img, int x, const QColor &colour)
{
    int first = -1;
    int count = 0;
    for (int y = 0; y < img.height(); ++y) {
        if (img.pixelColor(x, y) == colour) {
            if (first < 0)
                first = y;
            ++count;
        } else if (first >= 0) {
            break;
        }
    }
    return {first, count};
}

// No bar, in either the colours of the colour box or white, crosses the
// middle row or the middle column of a frame (both away from the fixture's
// grid, where the canvas has none of those colours).
inline bool barless(const QImage &frame)
{
    if (frame.isNull())
        return false;
    for (const QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::white)}) {
        if (runOf(frame, frame.height() / 2, colour).first >= 0 || runDown(frame, frame.width() / 2, colour).first >= 0)
            return false;
    }
    return true;
}

} // namespace tessaly::testing
