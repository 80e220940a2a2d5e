#pragma once
// The LED Type Cloud window: fetches the published LED type list, lists its
// types with tick boxes, and appends the ticked ones to the LED Type
// Editor's rows. The request runs in the background: the window shows at
// once saying it is loading, and closing it ends the request silently.

#include "ledtypes/ledtypefetch.h"

#include <QMainWindow>

namespace tessaly {

class EdgeLocks;
class LabelClass;
class LedTypeListView;
class LedTypeModel;
class MainMenuBar;
class medButton;

class ledTypeDownload : public QMainWindow
{
    Q_OBJECT
public:
    // The one cloud window, made hidden (without a request) when there is none.
    static ledTypeDownload *instance();
    static bool exists();
    // "Get from Cloud": a window that exists is only brought to the front;
    // otherwise the address is checked, the window shown and the list fetched.
    static void showCloud();

    // The request's time-out and size cap for windows made from now on
    // (tests shorten them); 0 restores the defaults.
    static void setFetchLimits(int timeoutMs, qint64 maxBytes);

    ~ledTypeDownload() override;

    int row = 0;
    int column = 0;

    LedTypeListView *LEDlistDownload = nullptr;
    LabelClass *Label1 = nullptr;
    medButton *getCloudBtn = nullptr;
    medButton *selectNone = nullptr;
    medButton *selectAll = nullptr;

    LedTypeModel *model() const { return m_model; }
    bool isLoading() const { return m_fetch->isRunning(); }

    // Starts the request for the published list at url.
    void LEDlistDownload_Opening(const QUrl &url);
    // Lists the types of a downloaded text, or says why it holds none.
    void ledTypeLoad(const QByteArray &text);

    void getCloudBtn_Action();
    void selectAll_Action();
    void selectNone_Action();
    void Event_Opening();

    static QString readyText();
    static QString loadingText();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    ledTypeDownload();
    void CreateControls();
    void setLoading(bool loading);
    void onFetched(const LedTypeFetch::Result &result);

    QWidget *m_form = nullptr;
    EdgeLocks *m_locks = nullptr;
    MainMenuBar *m_menuBar = nullptr;
    LedTypeModel *m_model = nullptr;
    LedTypeFetch *m_fetch = nullptr;
};

} // namespace tessaly
