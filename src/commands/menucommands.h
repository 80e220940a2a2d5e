#pragma once
// The application's menu commands: a table from a menu item's name (compared
// without regard to case) to its handler, filled once at start-up by
// _ApplicationAddMenuHandlers. Every shared menu item runs the handler bound
// to its objectName when triggered, in whichever window shows the bar.
//
// A handler answers true when it handled the command. The commands act on the
// main window's document and do nothing while there is no main window.

#include <QString>
#include <QStringList>

class QWidget;

namespace tessaly {

class MenuCommands
{
public:
    using Handler = bool (*)();

    // Fills the table (once; later calls do nothing) and starts following
    // window activation for File > Close.
    static void _ApplicationAddMenuHandlers();

    // Runs the handler bound to name, once an edit typed and not entered in
    // the main window has ended (Window1::endPendingEdit); false when none
    // is bound.
    static bool dispatch(const QString &name);
    // The handler bound to name (any case), or nullptr.
    static Handler handler(const QString &name);
    // The bound names, in binding order, as bound.
    static QStringList boundNames();

    // The handlers, one per bound name.
    static bool _AEexport_Action();
    static bool _deSelect_Action();
    static bool _EditCopy1_Action();
    static bool _ExportResolumeExport_Action();
    static bool _FileAbout_Action();
    static bool _FileClose_Action();
    static bool _FileFullscreenOutput_Action();
    static bool _FileLEDtypeeditor_Action();
    static bool _FileOpenXML_Action();
    static bool _FileOutput_Action();
    static bool _FilePreferences_Action();
    static bool _FileQuit_Action();
    static bool _FileSaveXML_Action();
    static bool _saveGridCanvasMenu_Action();
    static bool _svgExportMenu_Action();
    static bool _View11_Action();
    static bool _ViewCanvas_Action();
    static bool _ViewFitHeight_Action();
    static bool _ViewFitWidth_Action();
    static bool _ViewGrid_Action();
    static bool _ViewZoomIn_Action();
    static bool _ViewZoomOut_Action();
    static bool _FileSaveDefault_Action();

    // The windows of other parts of the program that some commands show.
    // Each is the single place where the command reaches that window.
    static void showLedTypeEditor();
    static void showLiveOutput();
    // Fullscreen Output's second half: the canvas takes the size, in device
    // pixels, of the screen the output window stands on, and is composed
    // again. Matching the display is not an edit: the unsaved-changes flag
    // stays as it was.
    static void matchCanvasToOutput(QWidget *output);
};

} // namespace tessaly
