#pragma once
// The wait cursor over the program's windows while work the user waits on
// runs: shown by a BusyCursor that is told the work may take long (over
// half a second), taken back when it goes. Nothing without a GUI.

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include <atomic>

namespace tessaly {

class BusyCursor
{
public:
    explicit BusyCursor(bool takesLong)
        : m_shown(takesLong && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    {
        if (m_shown) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            ++s_shown;
        }
    }
    ~BusyCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    // How many times the wait cursor was shown (for checks).
    static int timesShown() { return s_shown; }

    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_shown;
    static inline std::atomic<int> s_shown{0};
};

// Pictures of this many pixels take some half a second or more to render or
// compose (allocating and writing that much memory alone takes a good part
// of it); so do grids of very many tiles.
constexpr double LongWorkPixels = 32.0 * 1024 * 1024;

} // namespace tessaly
