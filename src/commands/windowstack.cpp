/*
 * Keeps the windows in order of activation, fed by an event filter on the whole application, and
 * falls back on that order to pick the window to close when none is active. The entries are
 * guarded pointers, so a destroyed window turns null instead of dangling. A second filter,
 * installed on each secondary window, brings the Close item back after closeFrontmost has hidden
 * it.
 */
#include "commands/windowstack.h"

#include "commands/mainmenubar.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>

namespace tessaly {

namespace {

QList<QPointer<QWidget>> &activationOrder()
{
    static QList<QPointer<QWidget>> order;
    return order;
}

// Records every top-level window as it becomes active, newest last.
class ActivationTracker : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && WindowStack::countsAsWindow(w)) {
                // Removing the window before appending it keeps one entry per window: A, B, then A
                // again leaves B, A. Null entries of destroyed windows go at the same time.
                auto &order = activationOrder();
                order.removeAll(QPointer<QWidget>(w));
                order.removeAll(QPointer<QWidget>());
                order.append(w);
            }
        }
        // False lets the event go on to the window; the filter only watches.
        return false;
    }
};

// The filter shared by the secondary windows.
class SecondaryActivation : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate)
            WindowStack::secondaryActivated();
        return false;
    }
};

SecondaryActivation *secondaryFilter()
{
    static QPointer<SecondaryActivation> filter;
    if (!filter)
        filter = new SecondaryActivation(QCoreApplication::instance());
    return filter;
}

} // namespace

void WindowStack::install()
{
    static QPointer<ActivationTracker> tracker;
    if (tracker || !QCoreApplication::instance())
        return;
    tracker = new ActivationTracker(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(tracker);
}

// Null is accepted, since there may be no active window and a recorded one may be gone.
bool WindowStack::countsAsWindow(const QWidget *w)
{
    if (!w || !w->isWindow() || !w->isVisible())
        return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        break;
    default: // popups, menus, tooltips, splash screens, the desktop
        return false;
    }
    return !qobject_cast<const QMessageBox *>(w);
}

QWidget *WindowStack::frontmost()
{
    if (QWidget *active = QApplication::activeWindow(); countsAsWindow(active))
        return active;
    const auto &order = activationOrder();
    // Hidden windows stay in the list and are skipped here.
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        if (countsAsWindow(*it))
            return *it;
    }
    return nullptr;
}

int WindowStack::windowCount()
{
    int n = 0;
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        if (countsAsWindow(w))
            ++n;
    }
    return n;
}

void WindowStack::addSecondary(QWidget *window)
{
    install();
    window->installEventFilter(secondaryFilter());
    if (QAction *close = MainMenuBar::FileClose())
        window->addAction(close);
}

void WindowStack::secondaryActivated()
{
    if (QAction *close = MainMenuBar::FileClose())
        close->setVisible(true);
}

void WindowStack::closeFrontmost()
{
    if (QWidget *front = frontmost())
        front->close();
    // close() hides a window that accepts it at once, even when deletion comes later, so the count
    // already leaves it out; one that refuses is still counted.
    if (windowCount() <= 1) {
        if (QAction *close = MainMenuBar::FileClose())
            close->setVisible(false);
    }
}

} // namespace tessaly
