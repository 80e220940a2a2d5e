/*
 * Mirrors the debug log in a window that is created on demand: the connection made by
 * installDebugWindow passes each new line to instance(), which builds the window if there is none,
 * and the destructor resets the shared pointer so that a later line builds another. The rows are
 * the list widget's own copies, so the Clear button leaves the lines stored in DebugLog untouched.
 */
#include "core/debugwindow.h"

#include "commands/windowstack.h"
#include "core/debuglog.h"
#include "document/window1.h"

#include <QListWidget>
#include <QPushButton>

namespace tessaly {

namespace {
// Returned by reference, so that instance() can set the pointer and the destructor can reset it.
debugWindow *&theWindow()
{
    static debugWindow *w = nullptr;
    return w;
}
} // namespace

debugWindow *debugWindow::instance()
{
    if (!theWindow()) {
        theWindow() = new debugWindow();
        theWindow()->Event_Opening();
        theWindow()->show();
    }
    return theWindow();
}

bool debugWindow::exists()
{
    return theWindow() != nullptr;
}

debugWindow::debugWindow()
    : QWidget(nullptr, Qt::Window)
{
    // Closing must delete the window: if it were only hidden, instance() would go on returning it
    // and new lines would stay unseen.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Debug"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    resize(338, 400);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    listbox1 = new QListWidget(this);
    listbox1->setObjectName(QStringLiteral("listbox1"));
    listbox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listbox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    listbox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listbox1->setUniformItemSizes(true);
    listbox1->setGeometry(20, 51, 298, 329);

    PushButton1 = new QPushButton(QStringLiteral("Clear"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(238, 20, 80, 20);
    connect(PushButton1, &QPushButton::clicked, this, &debugWindow::PushButton1_Pressed);
    // Activation shows File > Close, shared with the other secondary windows.
    WindowStack::addSecondary(this);
}

debugWindow::~debugWindow()
{
    if (theWindow() == this)
        theWindow() = nullptr;
}

void debugWindow::log(const QString &line)
{
    listbox1->insertItem(0, line);
    // takeItem() hands the row over to the caller, so it must be deleted here.
    while (listbox1->count() > DebugLog::MaxLines)
        delete listbox1->takeItem(listbox1->count() - 1);
}

// At the minimum height of 64 the list would get 64 - 71 = -7; it is held at 0.
void debugWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The list keeps its margins to all four edges; the button stays put.
    listbox1->setGeometry(20, 51, std::max(0, width() - 40), std::max(0, height() - 71));
}

void debugWindow::Event_Opening()
{
    if (!Window1::exists() || !Window1::instance()->isVisible())
        return; // placed when the main window is shown
    const QWidget *main = Window1::instance();
    const QRect frame = main->frameGeometry();
    move(frame.x() + frame.width(), frame.y());
    // Set only after a real placement, so that placeBesideMainWindow can try again after an early
    // return.
    m_placed = true;
}

void debugWindow::placeBesideMainWindow()
{
    if (exists() && !theWindow()->m_placed)
        theWindow()->Event_Opening();
}

void debugWindow::PushButton1_Pressed()
{
    listbox1->clear();
}

void installDebugWindow()
{
    // A second connection would add each line twice.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QObject::connect(&DebugLog::instance(), &DebugLog::lineAdded, &DebugLog::instance(),
                     [](const QString &line) { debugWindow::instance()->log(line); });
}

} // namespace tessaly
