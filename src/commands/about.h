#pragma once
// The About window: the program's name, version and year over the banner,
// the maker's notice and two links, a plea and the donation picture. One
// window at a time; it is deleted when it closes.

#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QUrl>
#include <QWidget>

namespace tessaly {

class LabelClass;

// A label or picture that opens a web address when pressed.
class LinkArea : public QLabel
{
    Q_OBJECT
public:
    LinkArea(const QUrl &url, bool consumesPress, QWidget *parent);
    QUrl url() const { return m_url; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QUrl m_url;
    bool m_consumes;
};

class About : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize ContentSize{394, 405};
    // The window's colour outside dark mode.
    static QColor backgroundColour() { return QColor(0x26, 0x26, 0x26); }

    // The open About window, created hidden when none is open.
    static About *instance();
    static bool exists();
    // The About command: centre on the main display, show, bring to the
    // front, set the version text.
    static void showAbout();

    // Where a window of size goes to stand centred on a screen of geometry
    // available: each offset computed in floating point, truncated toward zero.
    static QPoint centredOrigin(const QRect &screen, const QSize &window);
    // Where a link label goes whose text is textWidth wide: the place the
    // form gives it, widened evenly on both sides when the text is wider,
    // and moved no further than needed to stay inside the window.
    static QRect linkRect(const QRect &placed, int textWidth, int windowWidth);
    // Centres the window on the primary screen.
    void centre();

    QLabel *Canvas1 = nullptr;
    LabelClass *Label1 = nullptr;
    LabelClass *Label5 = nullptr;
    LabelClass *Label3 = nullptr;
    LabelClass *Label2 = nullptr;
    LinkArea *Label6 = nullptr;
    LinkArea *Label7 = nullptr;
    LabelClass *charityReg = nullptr;
    LinkArea *DonateButton = nullptr;
    LabelClass *Plea = nullptr;

    ~About() override;

private:
    About();
    void Event_Opening();
};

// The addresses and texts the window shows (build settings).
QUrl makerUrl();
QUrl productUrl();
QUrl donateUrl();
QString charityNote();
QString companyName();
// An address as the link label shows it: without its scheme.
QString addressWithoutScheme(const QUrl &url);

} // namespace tessaly
