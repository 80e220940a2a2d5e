#pragma once
// The program's menu bar: File, Edit and View. Every menu, item and
// separator carries its name as objectName; the items are one set shared by
// every window that shows the bar, so hiding or retitling an item shows in
// all of them. In those windows an item's shortcut chooses it from any
// widget, text fields included, except the keys a text field keeps
// (menukeys.h).

#include <QMenuBar>

class QAction;

namespace tessaly {

class MainMenuBar : public QMenuBar
{
    Q_OBJECT
public:
    explicit MainMenuBar(QWidget *parent = nullptr);

    // The shared item of that name (menus included), created with the
    // first bar; nullptr for an unknown name.
    static QAction *item(const QString &name);
    // Names of every shared item, in menu order.
    static QStringList itemNames();

    // The global accessors of the two items that windows without a bar of
    // their own change.
    static QAction *FileClose() { return item(QStringLiteral("FileClose")); }
    static QAction *FileFullscreenOutput() { return item(QStringLiteral("FileFullscreenOutput")); }

private:
    void Untitled0(); // File
    void Untitled1(); // Edit
    void Untitled2(); // View
};

} // namespace tessaly
