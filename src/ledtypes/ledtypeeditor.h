#pragma once
// The LED Type Editor: the library of LED types, one row per type, the top
// row being the default type. It works on its own copy of TessalyApp::types,
// filled when the window is made; edits, imports and types from the cloud
// change only its rows, which are committed to the application's list and
// written to the per-user LEDType.lts when the window closes (also when the
// program quits, and also a hidden instance made by the cloud window).

#include "core/ledtypefile.h"

#include <QMainWindow>

namespace tessaly {

class EdgeLocks;
class LedTypeListView;
class LedTypeModel;
class MainMenuBar;
class medButton;

class ledTypeEditor : public QMainWindow
{
    Q_OBJECT
public:
    // The one editor, made hidden (and filled from TessalyApp::types) when
    // there is none.
    static ledTypeEditor *instance();
    static bool exists();
    // File > LED Type Editor: shows the editor in front.
    static void showEditor();
    // The quit path: closes (and so commits) an editor that exists, shown or
    // hidden.
    static void closeForQuit();

    ~ledTypeEditor() override;

    // The cell pressed last.
    int row = 0;
    int column = 0;

    LedTypeListView *LEDlist = nullptr;
    medButton *importBtn = nullptr;
    medButton *exportBtn = nullptr;
    medButton *addBtn = nullptr;
    medButton *removeBtn = nullptr;
    medButton *getCloudBtn = nullptr;
    medButton *makeDefault = nullptr;

    LedTypeModel *model() const { return m_model; }
    QWidget *form() const { return m_form; }

    bool LEDlist_CellPressed(int row, int column);
    void LEDlist_DoublePressed();

    void importBtn_Action();
    void exportBtn_Action();
    void addBtn_Action();
    void removeBtn_Action();
    void getCloudBtn_Action();
    void makeDefault_Action();

    void Event_Opening();
    void Event_Closing();

    // Import: path empty asks with an open dialog. A list that reads replaces
    // every row at once; one that does not changes nothing and says why.
    void ledTypeLoad(const QString &path = QString());
    // userFile: the per-user LEDType.lts, else a file chosen in a save dialog.
    // Answers whether the file was written.
    bool ledTypeSave(bool userFile);

    // Download: rows appended at the end of the list.
    void appendRows(const QList<LedTypeRow> &rows);

    // Ends an open cell edit, keeping its text.
    void commitOpenEdit();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ledTypeEditor();
    void CreateControls();

    QWidget *m_form = nullptr;
    EdgeLocks *m_locks = nullptr;
    MainMenuBar *m_menuBar = nullptr;
    LedTypeModel *m_model = nullptr;
    bool m_committed = false;
};

} // namespace tessaly
