/*
 * Builds the one About window and hands it out through a guarded pointer. instance() creates the
 * window hidden on first need and then runs Event_Opening(); closing deletes the window, the
 * pointer falls back to null, and the next request builds a fresh one. showAbout() goes through
 * instance() and adds the position, the front place and the version text. The constructor places
 * the widgets by fixed numbers, and only the link labels adapt their width to their text.
 */
#include "commands/about.h"

#include "commands/windowstack.h"
#include "core/darklook.h"
#include "core/pictures.h"
#include "core/services.h"
#include "core/sharedcontrols.h"
#include "core/tessalyapp.h"

#include <QAction>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <cmath>

#ifndef TESSALY_COMPANY
// Only the company name has a fallback here; the other TESSALY_ texts used below must already be
// defined.
#define TESSALY_COMPANY "Nembrook"
#endif

namespace tessaly {

namespace {

QPointer<About> &theWindow()
{
    static QPointer<About> w;
    return w;
}

// The banner's labels are children of Canvas1, but their rectangles are written in window
// coordinates, so this point is subtracted from them: (150, 27) in the window becomes (130, 12) on
// the banner.
constexpr QPoint BannerOrigin(20, 15);

} // namespace

QUrl makerUrl() { return QUrl(QStringLiteral(TESSALY_MAKER_URL)); }
QUrl productUrl() { return QUrl(QStringLiteral(TESSALY_PRODUCT_URL)); }
QUrl donateUrl() { return QUrl(QStringLiteral(TESSALY_DONATE_URL)); }
QString charityNote() { return QStringLiteral(TESSALY_CHARITY_NOTE); }
QString companyName() { return QStringLiteral(TESSALY_COMPANY); }

QString addressWithoutScheme(const QUrl &url)
{
    QString text = url.toString(QUrl::RemoveScheme | QUrl::StripTrailingSlash);
    // Removing the scheme leaves the two slashes that stand before the host.
    if (text.startsWith(QLatin1String("//")))
        text.remove(0, 2);
    return text;
}

LinkArea::LinkArea(const QUrl &url, bool consumesPress, QWidget *parent)
    : QLabel(parent)
    , m_url(url)
    , m_consumes(consumesPress)
{
    setCursor(Qt::PointingHandCursor);
}

void LinkArea::mousePressEvent(QMouseEvent *event)
{
    // Opens on the press itself, whichever mouse button it is. What follows only decides whether
    // the press ends here or gets QLabel's own handling.
    Services::openUrl(m_url);
    if (m_consumes)
        event->accept();
    else
        QLabel::mousePressEvent(event);
}

About *About::instance()
{
    if (!theWindow()) {
        theWindow() = new About();
        theWindow()->Event_Opening();
    }
    return theWindow();
}

bool About::exists()
{
    return !theWindow().isNull();
}

About::About()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("About"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing this window does not count towards quitting the application, and leaving it open
    // does not keep the application running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(ContentSize);

    auto label = [](QWidget *parent, const QString &text, const char *name, QRect r, Qt::Alignment align) {
        auto *l = new LabelClass(text, parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(r);
        l->setAlignment(align | Qt::AlignVCenter);
        return l;
    };

    Canvas1 = new QLabel(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(QRect(BannerOrigin, QSize(348, 94)));
    Canvas1->setPixmap(QPixmap::fromImage(projectPicture(ProjectPicture::AppStrap)));
    Canvas1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Canvas1->setFocusPolicy(Qt::NoFocus);

    // The name, version and year stand on the banner.
    const QPoint b = BannerOrigin;
    Label1 = label(Canvas1, QStringLiteral("Tessaly"), "Label1", QRect(150, 27, 95, 20).translated(-b), Qt::AlignLeft);
    Label5 = label(Canvas1, QStringLiteral("xxxx"), "Label5", QRect(150, 46, 117, 20).translated(-b), Qt::AlignLeft);
    Label3 = label(Canvas1, QStringLiteral("2025"), "Label3", QRect(150, 65, 117, 20).translated(-b), Qt::AlignLeft);
    Label2 = label(this, QStringLiteral("\u00A9") + companyName(), "Label2", QRect(242, 113, 117, 20),
                   Qt::AlignHCenter);

    auto link = [this](const QUrl &url, const char *name, QRect r) {
        auto *l = new LinkArea(url, true, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setText(addressWithoutScheme(url));
        l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
        // Text and font are set before the width is measured further down; a later change to
        // either would leave the label with the wrong width.
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, QColor(0x00, 0x2A, 0xFF));
        l->setPalette(pal);
        // An address wider than its place widens the label evenly on both
        // sides, so the whole address shows, centred where the form puts it.
        // A pixel either side: the first and last glyph may reach a little
        // past the text's advance.
        l->setGeometry(linkRect(r, l->sizeHint().width() + 2, ContentSize.width()));
        return l;
    };
    Label6 = link(makerUrl(), "Label6", QRect(20, 113, 133, 20));
    Label7 = link(productUrl(), "Label7", QRect(20, 133, 143, 20));

    charityReg = label(this, charityNote(), "charityReg", QRect(20, 347, 354, 38), Qt::AlignLeft);
    charityReg->setWordWrap(true);
    // Set again because the helper above adds vertical centring to whatever alignment it is given;
    // this text starts at the top.
    charityReg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    charityReg->setAutoFillBackground(true);

    DonateButton = new LinkArea(donateUrl(), false, this);
    DonateButton->setObjectName(QStringLiteral("DonateButton"));
    DonateButton->setGeometry(20, 235, 354, 100);
    DonateButton->setPixmap(QPixmap::fromImage(projectPicture(ProjectPicture::Charity)));
    DonateButton->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    DonateButton->setFocusPolicy(Qt::NoFocus);
    DonateButton->setToolTip(addressWithoutScheme(donateUrl()));

    Plea = label(this,
                 QStringLiteral("If you find Tessaly useful, please consider donating whatever you can to the "
                                "Charity via the button below. Thank you."),
                 "Plea", QRect(20, 165, 354, 58), Qt::AlignLeft);
    Plea->setWordWrap(true);
    Plea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Plea->setAutoFillBackground(true);

    for (LabelClass *l : {Label1, Label5, Label3, Label2, charityReg, Plea})
        l->updateAppearance();

    WindowStack::addSecondary(this);
}

About::~About() = default;

QPoint About::centredOrigin(const QRect &screen, const QSize &window)
{
    // For a 394 x 405 window on a 1920 x 1080 screen the offsets are 763 and 337 (337.5 cut). A
    // window larger than the screen gets a negative offset, also cut toward zero: -2.5 becomes -2.
    const int left = int(std::trunc((screen.width() - window.width()) / 2.0));
    const int top = int(std::trunc((screen.height() - window.height()) / 2.0));
    return screen.topLeft() + QPoint(left, top);
}

QRect About::linkRect(const QRect &placed, int textWidth, int windowWidth)
{
    if (textWidth <= placed.width())
        return placed;
    // For a place at 20 that is 133 wide, a text of 153 starts at 10. An odd surplus leaves the
    // extra pixel on the right.
    int left = placed.left() - (textWidth - placed.width()) / 2;
    // A text of 193 would start at -10 and is moved to 0. A text wider than the window is not
    // clamped, since the upper bound would fall below the lower one, which std::clamp does not
    // allow.
    if (textWidth <= windowWidth)
        left = std::clamp(left, 0, windowWidth - textWidth);
    return QRect(left, placed.top(), textWidth, placed.height());
}

void About::centre()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    move(centredOrigin(screen->geometry(), size()));
}

void About::Event_Opening()
{
    centre();
    applyDarkLook(this, backgroundColour());
    WindowStack::secondaryActivated();
}

void About::showAbout()
{
    About *about = instance();
    about->centre();
    about->show();
    about->raise();
    about->activateWindow();
    // A newly built window carries only the "xxxx" text, so the version is written at each
    // showing.
    about->Label5->setText(QStringLiteral("v") + TessalyApp::versionTag());
}

} // namespace tessaly
