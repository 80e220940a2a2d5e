#include "document/window1.h"

#include "canvas/editorcanvas.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>

namespace tessaly {

namespace {
Window1 *&theWindow()
{
    static Window1 *w = nullptr;
    return w;
}
} // namespace

Window1 *Window1::instance()
{
    if (!theWindow())
        theWindow() = new Window1();
    return theWindow();
}

bool Window1::exists()
{
    return theWindow() != nullptr;
}

Window1::Window1()
{
    m_document = new GridDocument(this);
    CreateControls();
}

Window1::~Window1()
{
    if (theWindow() == this)
        theWindow() = nullptr;
}

void Window1::CreateControls()
{
    setWindowTitle(QStringLiteral("Editor"));
    resize(1100, 760);
    Canvas1 = new EditorCanvas(this, this);
    setCentralWidget(Canvas1);
}

QAction *Window1::menuItem(const QString &name) const
{
    if (!menuBar())
        return nullptr;
    const auto actions = menuBar()->findChildren<QAction *>(name);
    return actions.isEmpty() ? nullptr : actions.first();
}

bool Window1::Event_CancelClosing() { return false; }
void Window1::Event_Closing() {}
bool Window1::Event_KeyDown(const QString &) { return false; }
void Window1::Event_KeyUp(const QString &) {}
void Window1::Event_Opening() {}
void Window1::Event_Resized() {}
void Window1::Event_Activated() {}

void Window1::closeEvent(QCloseEvent *event)
{
    if (Event_CancelClosing()) {
        event->ignore();
        return;
    }
    Event_Closing();
    event->accept();
}

void Window1::keyPressEvent(QKeyEvent *event) { QMainWindow::keyPressEvent(event); }
void Window1::keyReleaseEvent(QKeyEvent *event) { QMainWindow::keyReleaseEvent(event); }
void Window1::resizeEvent(QResizeEvent *event) { QMainWindow::resizeEvent(event); }
void Window1::changeEvent(QEvent *event) { QMainWindow::changeEvent(event); }

void Window1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        Event_Opening();
    }
}

} // namespace tessaly
