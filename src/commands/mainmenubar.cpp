/*
 * Builds the menus from constant tables and keeps one set of actions for all bars. ensureItems()
 * creates the set in table order, gives it to the application object and connects each item that
 * is not a separator to MenuCommands::dispatch() under its object name; each bar then only adds
 * the shared actions to menus of its own. Lookups call ensureItems() first, so they work before
 * any bar exists. An application-wide event filter lets the menu's shortcuts win over text fields
 * in windows that show this bar.
 */
#include "commands/mainmenubar.h"

#include "commands/menucommands.h"
#include "commands/menukeys.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

namespace tessaly {

namespace {

struct ItemDef
{
    // Serves as lookup key, object name and command name. MenuCommands compares names without
    // regard to case, so FileLEDTypeEditor reaches the binding spelled FileLEDtypeeditor.
    const char *name;
    const char *text;
    const char *shortcut;
    bool visible;
    // Used only as the enabled state at creation: ViewGrid starts disabled.
    bool autoEnabled;
    // On macOS the role moves About, Preferences and Quit to the application menu. NoRole keeps Qt
    // from guessing a role from the item's text.
    QAction::MenuRole role;
};

// File menu, top to bottom ("-" is a separator, an empty text the Export submenu's place).
const ItemDef FileItems[] = {
    {"FileAbout", "About", "Ctrl+?", true, true, QAction::AboutRole},
    {"FilePreferences", "Preferences...", "Ctrl+,", true, true, QAction::PreferencesRole},
    {"FileOpenXML", "Open Grid List ...", "Ctrl+O", true, true, QAction::NoRole},
    {"FileSaveXML", "Save Grid List ...", "Ctrl+S", true, true, QAction::NoRole},
    {"saveGridCanvasMenu", "Save Grid as...", "Ctrl+Shift+S", true, true, QAction::NoRole},
    {"FileSaveDefault", "Save Default list", "Ctrl+Alt+S", true, true, QAction::NoRole},
    {"UntitledSeparator0", "-", "", true, true, QAction::NoRole},
    {"FileLEDTypeEditor", "LED Type Editor", "Ctrl+E", true, true, QAction::NoRole},
};
// The File items are split over three tables because this submenu stands between the other two
// groups.
const ItemDef ExportItems[] = {
    {"AEexport", "After Effects Export", "", true, true, QAction::NoRole},
    {"svgExportMenu", "svg Export (Millumin)", "", true, true, QAction::NoRole},
    {"ExportResolumeExport", "Resolume Export", "", true, true, QAction::NoRole},
};
const ItemDef FileTailItems[] = {
    {"FileClose", "Close", "Ctrl+w", false, true, QAction::NoRole},
    {"FileQuit", "E&xit", "", true, true, QAction::QuitRole},
};
const ItemDef EditItems[] = {
    {"EditCopy1", "Copy", "Ctrl+C", true, true, QAction::NoRole},
    {"EditPaste", "Paste", "Ctrl+V", true, true, QAction::NoRole},
    {"EditUndo", "&Undo", "Ctrl+Z", true, true, QAction::NoRole},
};
const ItemDef ViewItems[] = {
    {"ViewZoomIn", "Zoom In", "Ctrl+=", true, true, QAction::NoRole},
    {"ViewZoomOut", "Zoom Out", "Ctrl+-", true, true, QAction::NoRole},
    {"ViewFitHeight", "Fit Height", "Ctrl+3", true, true, QAction::NoRole},
    {"ViewFitWidth", "Fit Width", "Ctrl+2", true, true, QAction::NoRole},
    {"View11", "1 : 1", "Ctrl+1", true, true, QAction::NoRole},
    {"deSelect", "De-Select", "Ctrl+D", true, true, QAction::NoRole},
    {"UntitledSeparator", "-", "", true, true, QAction::NoRole},
    {"ViewGrid", "Grid", "Ctrl+Alt+G", true, false, QAction::NoRole},
    {"ViewCanvas", "Canvas", "Ctrl+Alt+C", true, true, QAction::NoRole},
    {"FileOutput", "Live Output", "Ctrl+L", true, true, QAction::NoRole},
    {"FileFullscreenOutput", "Fullscreen Output", "Ctrl+F", false, true, QAction::NoRole},
};

// The shared items, owned by the application object.
struct SharedItems
{
    QList<QPointer<QAction>> ordered;
    QHash<QString, QPointer<QAction>> byName;
};

SharedItems &shared()
{
    // Never destroyed: the items go with the application object, and guards
    // on them must not be released after it (at the program's exit).
    static SharedItems *items = new SharedItems;
    return *items;
}

QAction *makeItem(const ItemDef &def)
{
    // An unknown name and a deleted item both give null here, and both lead to a new action.
    if (QAction *existing = shared().byName.value(QString::fromLatin1(def.name)))
        return existing;
    auto *a = new QAction(QCoreApplication::instance());
    a->setObjectName(QString::fromLatin1(def.name));
    if (qstrcmp(def.text, "-") == 0) {
        a->setSeparator(true);
    } else {
        a->setText(QString::fromUtf8(def.text));
        // Qt spells key letters in capitals ("Ctrl+w" is Ctrl+W).
        QString keys = QString::fromLatin1(def.shortcut);
        // The search starts one character before the last, so a plus sign that is itself the key
        // is not taken for the separator. In "Ctrl+w" the plus is found at index 4, and "Ctrl+"
        // and "W" are joined again. An empty text finds nothing, stays empty and gives no
        // shortcut.
        const qsizetype plus = keys.lastIndexOf(QLatin1Char('+'), keys.size() - 2);
        keys = keys.left(plus + 1) + keys.mid(plus + 1).toUpper();
        a->setShortcut(QKeySequence::fromString(keys, QKeySequence::PortableText));
    }
    a->setVisible(def.visible);
    a->setEnabled(def.autoEnabled);
    a->setMenuRole(def.role);
    // Both containers must get the item: item() searches by name, while binding, itemNames() and
    // the shortcut list walk the ordered one.
    shared().ordered.append(a);
    shared().byName.insert(a->objectName(), a);
    return a;
}

// Every item runs the command bound to its name (menucommands.h).
void bindCommands()
{
    MenuCommands::_ApplicationAddMenuHandlers();
    for (const auto &a : std::as_const(shared().ordered)) {
        QAction *item = a;
        if (!item || item->isSeparator())
            continue;
        // Made once for each new set of items; connecting the same set again would run every
        // command twice. The name is read when the item is triggered.
        QObject::connect(item, &QAction::triggered, qApp,
                         [item] { MenuCommands::dispatch(item->objectName()); });
    }
}

// The shortcuts of the items that can be chosen now.
QList<QKeySequence> activeShortcuts()
{
    // Gathered anew for each key asked about, so an item hidden, disabled or given another
    // shortcut at run time counts at once. A hidden or disabled item leaves its key to the text
    // field.
    QList<QKeySequence> out;
    for (const auto &a : std::as_const(shared().ordered)) {
        if (a && !a->isSeparator() && a->isEnabled() && a->isVisible())
            out += a->shortcuts();
    }
    return out;
}

// A focused text field may claim a key before the shortcuts see it (a
// ShortcutOverride that it accepts). In the windows that show the menu bar,
// every widget leaves the menu's shortcuts to the menu, except the keys a
// text field keeps (menukeys.h).
class MenuKeysFirst : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
            return false;
        // menuWidget() only reports what is there, whereas menuBar() would create an empty bar in
        // a main window that has none. Dialogs and windows without this bar keep the usual key
        // handling.
        const auto *window = qobject_cast<const QMainWindow *>(static_cast<QWidget *>(watched)->window());
        if (!window || !qobject_cast<const MainMenuBar *>(window->menuWidget()))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!menuTakesKeyFromTextField(key->keyCombination(), activeShortcuts()))
            return false;
        // Not overridden, here nor in a parent: the shortcut chooses the item.
        key->ignore();
        // Returning true ends the delivery, so the text field never gets to accept the key.
        return true;
    }
};

void installMenuKeysFirst()
{
    // The filter belongs to the application object, so the guard becomes null with it and a later
    // application object gets a filter of its own.
    static QPointer<MenuKeysFirst> filter;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new MenuKeysFirst(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

void ensureItems()
{
    installMenuKeysFirst();
    // One item answers for the whole set, since all of them are created together and owned by the
    // same application object.
    if (!shared().byName.isEmpty() && shared().byName.value(QStringLiteral("FileAbout")))
        return;
    // Drops the guards of deleted items, which would otherwise stay as null entries in front of
    // the new ones.
    shared() = SharedItems();
    for (const ItemDef &d : FileItems)
        makeItem(d);
    for (const ItemDef &d : ExportItems)
        makeItem(d);
    for (const ItemDef &d : FileTailItems)
        makeItem(d);
    for (const ItemDef &d : EditItems)
        makeItem(d);
    for (const ItemDef &d : ViewItems)
        makeItem(d);
    bindCommands();
}

} // namespace

QAction *MainMenuBar::item(const QString &name)
{
    ensureItems();
    return shared().byName.value(name);
}

QStringList MainMenuBar::itemNames()
{
    ensureItems();
    QStringList out;
    for (const auto &a : std::as_const(shared().ordered)) {
        if (a)
            out.append(a->objectName());
    }
    return out;
}

MainMenuBar::MainMenuBar(QWidget *parent)
    : QMenuBar(parent)
{
    setObjectName(QStringLiteral("MainMenuBar"));
    ensureItems();
    Untitled0();
    Untitled1();
    Untitled2();
}

void MainMenuBar::Untitled0()
{
    QMenu *file = addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    file->menuAction()->setObjectName(QStringLiteral("FileMenu"));
    // A menu does not take ownership of an action added this way, so the shared items outlive the
    // bar.
    for (const ItemDef &d : FileItems)
        file->addAction(item(QString::fromLatin1(d.name)));
    QMenu *exportMenu = file->addMenu(QStringLiteral("Export"));
    exportMenu->setObjectName(QStringLiteral("FileExport"));
    exportMenu->menuAction()->setObjectName(QStringLiteral("FileExport"));
    for (const ItemDef &d : ExportItems)
        exportMenu->addAction(item(QString::fromLatin1(d.name)));
    for (const ItemDef &d : FileTailItems)
        file->addAction(item(QString::fromLatin1(d.name)));
}

void MainMenuBar::Untitled1()
{
    QMenu *edit = addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    edit->menuAction()->setObjectName(QStringLiteral("EditMenu"));
    for (const ItemDef &d : EditItems)
        edit->addAction(item(QString::fromLatin1(d.name)));
}

void MainMenuBar::Untitled2()
{
    QMenu *view = addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("CanvasMenu"));
    view->menuAction()->setObjectName(QStringLiteral("CanvasMenu"));
    for (const ItemDef &d : ViewItems)
        view->addAction(item(QString::fromLatin1(d.name)));
}

} // namespace tessaly
