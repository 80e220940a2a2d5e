#pragma once
// The wait cursor over the program's windows while work the user waits on
// runs: shown by a BusyCursor that is told the work may take long (over
// half a second), taken back when it goes. Nothing without a GUI.

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace tessaly {

class BusyCursor
{
public:
    explicit BusyCursor(bool takesLong)
        : m_shown(takesLong && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_shown;
};

// Pictures of this many pixels take some half a second or more to render or
// compose (allocating and writing that much memory alone takes a good part
// of it); so do grids of very many tiles.
constexpr double LongWorkPixels = 32.0 * 1024 * 1024;

} // namespace tessaly
