/*
 * Downloads a list of LED types, shows it with tick boxes and hands the ticked rows to the editor
 * window. showCloud checks the address before it makes a window, then LEDlistDownload_Opening
 * starts the request; its answer comes back later in onFetched, which passes the body on to
 * ledTypeLoad and so into the model. One guarded pointer tracks the current window, and it is
 * released at closing, before the object itself is deleted.
 */
#include "ledtypes/ledtypedownload.h"

#include "commands/mainmenubar.h"
#include "core/debuglog.h"
#include "core/services.h"
#include "core/sharedcontrols.h"
#include "document/edgelocks.h"
#include "ledtypes/ledtypeeditor.h"
#include "ledtypes/ledtypelibrary.h"
#include "ledtypes/ledtypelistview.h"
#include "ledtypes/ledtypemodel.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QPointer>

namespace tessaly {

namespace {


// The QPointer turns null by itself when its window is deleted. It is returned by reference so
// that callers can also assign to it.
QPointer<ledTypeDownload> &theWindow()
{
    static QPointer<ledTypeDownload> w;
    return w;
}

struct Limits
{
    int timeoutMs = 15000;
    qint64 maxBytes = kMaxLedTypeDownloadBytes;
};

Limits &limits()
{
    static Limits l;
    return l;
}

} // namespace

ledTypeDownload *ledTypeDownload::instance()
{
    if (!theWindow())
        theWindow() = new ledTypeDownload();
    return theWindow();
}

bool ledTypeDownload::exists()
{
    return !theWindow().isNull();
}

void ledTypeDownload::setFetchLimits(int timeoutMs, qint64 maxBytes)
{
    // Zero and negative values select the defaults, separately for the two limits:
    // setFetchLimits(200, 0) gives 200 ms with the default size cap.
    limits().timeoutMs = timeoutMs > 0 ? timeoutMs : 15000;
    limits().maxBytes = maxBytes > 0 ? maxBytes : kMaxLedTypeDownloadBytes;
}

QString ledTypeDownload::readyText()
{
    return QStringLiteral("Select LED types from this cloud list and press download.\n"
                          "They will be added to your local list.");
}

QString ledTypeDownload::loadingText()
{
    return QStringLiteral("Getting the LED type list from the cloud...");
}

void ledTypeDownload::showCloud()
{
    // Checked before the address, so a second call neither starts another request nor disturbs one
    // that is running, and the rows and ticks on show stay.
    if (exists()) {
        ledTypeDownload *w = theWindow();
        w->show();
        w->raise();
        w->activateWindow();
        return;
    }
    // exists() has to be asked first: instance() would otherwise make an editor just to find out
    // whether it is visible.
    QWidget *parent = ledTypeEditor::exists() && ledTypeEditor::instance()->isVisible() ? ledTypeEditor::instance()
                                                                                        : nullptr;
    const CloudAddress address = cloudListAddress(cloudHostSetting());
    // An unset address also carries an error text, so this test comes before the general one;
    // otherwise it would be reported as a network error.
    if (address.empty) {
        Services::caution(address.error, QString(), parent);
        return;
    }
    if (!address.error.isEmpty()) {
        debugLog(QStringLiteral("Time out cloud get types: ") + address.error);
        Services::caution(QStringLiteral("Network error getting Led types from cloud"), address.error, parent);
        return;
    }
    ledTypeDownload *w = instance();
    w->show();
    w->raise();
    w->activateWindow();
    w->LEDlistDownload_Opening(address.url);
}

ledTypeDownload::ledTypeDownload()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ledTypeDownload"));
    m_locks = new EdgeLocks(this);
    m_model = new LedTypeModel(true, this);
    m_fetch = new LedTypeFetch(this);
    // The limits are copied here, once, so a later setFetchLimits does not reach this window.
    m_fetch->setTimeout(limits().timeoutMs);
    m_fetch->setMaxBytes(limits().maxBytes);
    connect(m_fetch, &LedTypeFetch::finished, this, &ledTypeDownload::onFetched);
    CreateControls();
    Event_Opening();
}

ledTypeDownload::~ledTypeDownload()
{
    // closeEvent has normally released the pointer already, and a newer window may have taken its
    // place by now. The comparison keeps the older window's destructor from clearing that one.
    if (theWindow() == this)
        theWindow() = nullptr;
}

void ledTypeDownload::CreateControls()
{
    m_form = setUpLedTypeWindow(this, QStringLiteral("LED Type Cloud"), m_locks, &m_menuBar);

    LEDlistDownload = new LedTypeListView(false, m_form);
    LEDlistDownload->setObjectName(QStringLiteral("LEDlistDownload"));
    LEDlistDownload->setModel(m_model);
    m_locks->add(LEDlistDownload, QRect(20, 20, 692, 200),
                 Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    // These six widths add up to 370. With 80, 80 and 76 for the next three columns, 606 of the
    // list's 692 are used, which leaves at most 86 for the tick column, less what the frame and a
    // scroll bar take.
    const int widths[] = {90, 90, 40, 40, 40, 70};
    for (int i = 0; i < 6; ++i) {
        LEDlistDownload->setColumnWidth(i, widths[i]);
    }
    // The headings of the last four columns do not all fit the list's width
    // on one line: "Tile Weight(kg)" takes two, so that the tick column keeps
    // room for "Download". A heading wraps at its spaces when its column is
    // narrower than it, and the heading row is two lines high.
    LEDlistDownload->setColumnWidth(6, 80);
    LEDlistDownload->setColumnWidth(7, 80);
    LEDlistDownload->setColumnWidth(8, 76);
    QHeaderView *header = LEDlistDownload->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter | Qt::Alignment(Qt::TextWordWrap));
    header->setMinimumHeight(header->sizeHint().height() + header->fontMetrics().lineSpacing());
    // The tick column takes what the others leave, also when the scroll bar
    // takes its share: a stretched column never gets narrower than it was
    // when the stretch was switched on.
    LEDlistDownload->setColumnWidth(9, header->minimumSectionSize());
    header->setStretchLastSection(true);

    Label1 = new LabelClass(readyText(), m_form);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setTextInteractionFlags(Qt::NoTextInteraction);
    m_locks->add(Label1, QRect(20, 222, 352, 35), Qt::LeftEdge | Qt::BottomEdge);

    // The pointer is passed by reference so that the lambda fills the member itself. The rightmost
    // button, 100 wide from 612, ends at 712, level with the list's right edge (20 + 692).
    auto button = [this](medButton *&b, const char *name, const QString &caption, int left) {
        b = new medButton(m_form);
        b->setObjectName(QString::fromLatin1(name));
        b->setCaption(caption);
        b->setToolTip(QString());
        m_locks->add(b, QRect(left, 232, 100, 25), Qt::RightEdge | Qt::BottomEdge);
    };
    button(getCloudBtn, "getCloudBtn", QStringLiteral("Download"), 384);
    button(selectNone, "selectNone", QStringLiteral("Select None"), 500);
    button(selectAll, "selectAll", QStringLiteral("Select All"), 612);

    connect(LEDlistDownload, &QAbstractItemView::pressed, this, [this](const QModelIndex &i) {
        row = i.row();
        column = i.column();
    });
    connect(getCloudBtn, &medButton::Action, this, &ledTypeDownload::getCloudBtn_Action);
    connect(selectAll, &medButton::Action, this, &ledTypeDownload::selectAll_Action);
    connect(selectNone, &medButton::Action, this, &ledTypeDownload::selectNone_Action);
}

void ledTypeDownload::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // This window keeps the system's background, so its label keeps the
    // system's text colour (black, white in dark mode).
    Label1->setPalette(QPalette());
}

void ledTypeDownload::Event_Opening()
{
    if (QAction *close = MainMenuBar::FileClose())
        close->setVisible(true);
}

// Disabling the buttons while a request runs matters most for Download, which would find nothing
// ticked and close the window.
void ledTypeDownload::setLoading(bool loading)
{
    Label1->setText(loading ? loadingText() : readyText());
    getCloudBtn->setEnabled(!loading);
    selectAll->setEnabled(!loading);
    selectNone->setEnabled(!loading);
}

void ledTypeDownload::LEDlistDownload_Opening(const QUrl &url)
{
    // Rows of an earlier list go before the new request starts, so none of them can be ticked or
    // kept if the request fails.
    m_model->setRows({});
    setLoading(true);
    m_fetch->start(url);
}

void ledTypeDownload::onFetched(const LedTypeFetch::Result &result)
{
    // Done ahead of the branch, so the label and buttons leave the loading state on failure as
    // well.
    setLoading(false);
    if (!result.ok) {
        debugLog(QStringLiteral("Time out cloud get types: ") + result.cause);
        Services::caution(QStringLiteral("Network error getting Led types from cloud"), result.cause, this);
        // A window with WA_DeleteOnClose is deleted through the event loop, not inside close(), so
        // the fetch object whose signal is being handled outlives this call.
        close();
        return;
    }
    ledTypeLoad(result.body);
}

void ledTypeDownload::ledTypeLoad(const QByteArray &text)
{
    const LedTypeRead read = readDownloadedLedTypes(text);
    if (!read.ok) {
        // Unlike a failed request, a text that cannot be read leaves the window open, with the
        // rows as they were.
        Services::caution(read.message, read.explanation, this);
        return;
    }
    m_model->setRows(read.rows);
}

void ledTypeDownload::getCloudBtn_Action()
{
    // The rows are collected before close(). When nothing is ticked the editor is not touched, so
    // none is made; otherwise instance() may make a hidden one, which keeps the rows until it is
    // closed.
    const QList<LedTypeRow> ticked = m_model->tickedRows();
    if (!ticked.isEmpty())
        ledTypeEditor::instance()->appendRows(ticked);
    close();
}

void ledTypeDownload::selectAll_Action()
{
    m_model->setAllTicked(true);
}

void ledTypeDownload::selectNone_Action()
{
    m_model->setAllTicked(false);
}

void ledTypeDownload::closeEvent(QCloseEvent *event)
{
    // Ends the request first, so that onFetched is not called for a window that is going away.
    m_fetch->abort();
    // The object lives on until its deferred deletion. Releasing the pointer now makes instance()
    // and showCloud build a new window in the meantime instead of returning this one.
    if (theWindow() == this)
        theWindow() = nullptr;
    event->accept();
    QMainWindow::closeEvent(event);
}

} // namespace tessaly
