/*
 * Implements a self-painted button, a label that adjusts its text colour on first show, a timer
 * that turns the polled Alt key into signals, and a helper that finds a drop position in a list.
 * The button's mouse handlers change its state, which schedules a repaint, and painting picks the
 * colours from that state. Dark mode and the Alt key are read through Services, so overrides set
 * there reach these controls.
 */
#include "core/sharedcontrols.h"

#include <QAbstractItemView>

#include "core/platform.h"
#include "core/services.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace tessaly {

// pos is in viewport coordinates, as indexAt expects. For row 3 at y 40 with height 20 the centre
// is 49: y 49 answers 3, y 50 answers 4.
int dropRowAt(const QAbstractItemView *view, QPoint pos)
{
    const QModelIndex at = view->indexAt(pos);
    if (!at.isValid())
        return view->model() ? view->model()->rowCount() : 0;
    return pos.y() > view->visualRect(at).center().y() ? at.row() + 1 : at.row();
}

medButton::medButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setText(QStringLiteral("label"));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    QFont f(QStringLiteral("Helvetica"));
    setFont(f);
}

QSize medButton::sizeHint() const
{
    return {80, 22};
}

void medButton::setState(State s)
{
    m_state = s;
    update();
}

// Centres the text by halving the space left over; y is a baseline, so it is measured up from the
// bottom. For an 80 by 22 area, width 30 and ascent 12: x = 50 / 2 = 25, y = 22 - 10 / 2 = 17.
QPoint medButton::captionOrigin(double gW, double gH, double textWidth, double ascent)
{
    const int x = truncToInt(gW - textWidth) / 2;
    const int y = truncToInt(gH - truncToInt(gH - ascent) / 2);
    return {x, y};
}

// Normal and Hover overwrite textColour, so a colour set from outside lasts only until such a
// paint. Hover and Pushed shrink the box by one pixel on each side.
void medButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Services::isDarkMode();
    const int W = width();
    const int H = height();

    QColor fill;
    QRectF box(0, 0, W, H);
    switch (m_state) {
    case State::Normal:
        fill = dark ? QColor(0x51, 0x53, 0x52) : QColor(0xFF, 0xFF, 0xFF);
        textColour = dark ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x00, 0x00, 0x00);
        break;
    case State::Hover:
        fill = QColor(0xFC, 0x7F, 0x08);
        box = QRectF(1, 1, W - 2, H - 2);
        textColour = QColor(0xFF, 0xFF, 0xFF);
        break;
    case State::Pushed:
        fill = QColor(0x2A, 0x61, 0xC5);
        box = QRectF(1, 1, W - 2, H - 2);
        break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // Corner width and height 5: radii of 2.5.
    p.drawRoundedRect(box, 2.5, 2.5);

    p.setPen(dark ? QColor(0xFF, 0xFF, 0xFF) : textColour);
    p.setFont(font());
    const QFontMetricsF fm(font());
    const QPoint origin = captionOrigin(W, H, fm.horizontalAdvance(text()), fm.ascent());
    p.drawText(origin, text());
}

void medButton::enterEvent(QEnterEvent *event)
{
    setState(State::Hover);
    QAbstractButton::enterEvent(event);
}

void medButton::leaveEvent(QEvent *event)
{
    setState(State::Normal);
    QAbstractButton::leaveEvent(event);
}

// The base class handler is not called, so a mouse click is reported by Action and not by
// clicked().
void medButton::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    setState(State::Pushed);
    event->accept();
}

void medButton::mouseMoveEvent(QMouseEvent *event)
{
    // A press shows pushed while the pointer stays on the button; off it the
    // button looks normal (the press still lasts until the release).
    if (m_pressed && !rect().contains(event->position().toPoint()) && m_state == State::Pushed)
        setState(State::Normal);
    event->accept();
}

void medButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_pressed)
        return;
    // The press is cleared before Action goes out, so slots find the button at rest, and no member
    // is touched after the signal.
    m_pressed = false;
    setState(State::Normal);
    emit Action();
}

bool medButton::hitButton(const QPoint &) const
{
    return true;
}

LabelClass::LabelClass(QWidget *parent)
    : QLabel(parent)
{
}

LabelClass::LabelClass(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

void LabelClass::updateAppearance()
{
    if (!Services::isDarkMode()) {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        setPalette(pal);
    }
}

// Only the first show adjusts the colour; hiding and showing again leaves the palette alone.
void LabelClass::showEvent(QShowEvent *event)
{
    if (!m_opened) {
        m_opened = true;
        updateAppearance();
    }
    QLabel::showEvent(event);
}

// Sets the interval but does not start the timer; the owner must call start().
optionTimer::optionTimer(QObject *parent)
    : QTimer(parent)
{
    setInterval(200);
    connect(this, &QTimer::timeout, this, &optionTimer::poll);
}

// Signals only on a change: Alt held over three ticks gives one KeyDown, and the first tick after
// its release gives KeyUp. m_down is set before the signal, so a slot reading Pressed sees the new
// value. A tap that falls between two ticks goes unnoticed.
void optionTimer::poll()
{
    if (Services::altKeyDown() && !m_down) {
        m_down = true;
        emit KeyDown();
    } else if (!Services::altKeyDown() && m_down) {
        m_down = false;
        emit KeyUp();
    }
}

} // namespace tessaly
