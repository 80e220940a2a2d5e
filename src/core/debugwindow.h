#pragma once
// The debug log's window: one row per logged line, newest on top, at most
// DebugLog::MaxLines rows. It opens beside the main window on the first line
// logged in debug mode; closing it discards its rows, and the next line opens
// a fresh one.

#include <QWidget>

class QListWidget;
class QPushButton;

namespace tessaly {

class debugWindow : public QWidget
{
    Q_OBJECT
public:
    // The window, created (and placed beside the main window) when none exists.
    static debugWindow *instance();
    static bool exists();
    // Puts the window to the right of the main window, top edges level, once
    // the main window is shown (the first lines of a debug start come before
    // it exists); later calls leave the window where it is.
    static void placeBesideMainWindow();

    // Adds a finished log line as row 0 and drops the oldest beyond the cap.
    void log(const QString &line);

    QListWidget *listbox1 = nullptr;
    QPushButton *PushButton1 = nullptr; // "Clear"

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    debugWindow();
    ~debugWindow() override;
    void Event_Opening();
    void PushButton1_Pressed();

    bool m_placed = false;
};

// Shows every line the debug log records in the debug window (start-up calls
// it once).
void installDebugWindow();

} // namespace tessaly
