#pragma once
// What the suites of the menus' commands share: the main window shown with
// a data folder of its own and the program's services set for a test, one
// small grid to act on, and the main routine of a suite that runs on an X
// server of its own (xvfbrun.h; tessaly_add_test ... XVFB).

#include "commands/menucommands.h"
#include "core/datafolder.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/tessalyapp.h"
#include "document/window1.h"

#include <QTest>

#include "xvfbrun.h"

namespace tessaly::testing {

// Readies the data folder, the preferences and the menu commands as the
// program does, without Alt held and in the light look, and shows the main
// window; nullptr when it was not shown.
inline Window1 *showMainWindow(const QString &dataFolder)
{
    setDataFolderOverride(dataFolder);
    Services::setDarkModeOverride(false);
    Services::setAltKeyOverride(false);
    PreferencesModule::Initialize(QStringLiteral("Tessaly"));
    PreferencesModule::Preferences()->Load();
    MenuCommands::_ApplicationAddMenuHandlers();
    Window1 *w = Window1::instance();
    w->show();
    return QTest::qWaitForWindowExposed(w) ? w : nullptr;
}

// One grid "Screen One" of 4 by 3 tiles of 20 pixels (LED type P2.6) at
// 100, 50 on the canvas "Main" of 640 by 360, in grid view, nothing changed.
inline void showOneGrid(Window1 *w)
{
    GridRow g;
    g.text = {QStringLiteral("20"), QStringLiteral("20"), QStringLiteral("4"), QStringLiteral("3"),
              QStringLiteral("100"), QStringLiteral("50"), QStringLiteral("Screen One")};
    g.background = QStringLiteral("25% Colour");
    g.type = QStringLiteral("P2.6");
    for (int c = FirstCheckColumn; c <= LastCheckColumn; ++c)
        g.setCheck(c, c <= ColCross);
    CanvasSettings canvas;
    canvas.outH = QStringLiteral("640");
    canvas.outV = QStringLiteral("360");
    canvas.canvasName = QStringLiteral("Main");
    w->document()->replaceAll({g}, {}, canvas);
    w->BuildGrid(0);
    w->canvasGridSelect(0);
    w->UpdateScreen(true);
    App()->newChanges = false;
}

// Brings a window to the front and waits until it is the active one.
inline bool activate(QWidget *window)
{
    window->raise();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

#ifdef TESSALY_XVFB
// The main routine of a suite that runs on an Xvfb of its own: one display
// of 1920 by 1080, no window manager.
template <typename Suite>
int xvfbSuiteMain(int argc, char **argv)
{
    if (!isRunUnderXvfb()) {
        QCoreApplication app(argc, argv);
        return runUnderXvfb(QStringLiteral(TESSALY_XVFB), {QStringLiteral("1920x1080x24")}, QString(),
                            app.arguments().mid(1));
    }
    TessalyApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    Suite suite;
    return QTest::qExec(&suite, argc, argv);
}
#endif

} // namespace tessaly::testing
