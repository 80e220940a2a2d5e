/*
 * Paints the form's simple shapes and turns mouse and button input into signals for the window to
 * act on. State changes take effect through a repaint or a new layout of child buttons, and the
 * child buttons are placed by hand on each resize rather than by a Qt layout. Mouse positions are
 * reported in the control's own coordinates. In the segmented switch, user clicks and simulated
 * presses take one path, which selects first and signals afterwards.
 */
#include "document/formcontrols.h"

#include "core/services.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace tessaly {

// ---- RoundedRect ----

RoundedRect::RoundedRect(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void RoundedRect::setFillColor(const QColor &c)
{
    m_fill = c;
    update();
}

void RoundedRect::setBorderColor(const QColor &c)
{
    m_border = c;
    update();
}

void RoundedRect::setBorderThickness(int t)
{
    m_thickness = t;
    update();
}

void RoundedRect::setCornerSize(int c)
{
    m_corner = c;
    update();
}

void RoundedRect::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, m_corner > 0);
    // A pen is centred on the outline it draws, so the rectangle is drawn in by half the thickness
    // to keep the border inside the widget. With thickness 4 and width 100 the outline runs from 2
    // to 98 and the border covers 0 to 100.
    const qreal half = m_thickness / 2.0;
    QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
    p.setBrush(m_fill);
    if (m_thickness > 0)
        p.setPen(QPen(m_border, m_thickness));
    else
        p.setPen(Qt::NoPen);
    // A line one point thick has no room for corners.
    const qreal radius = std::min<qreal>(m_corner / 2.0, std::min(r.width(), r.height()) / 2.0);
    // The corner size is a diameter: 10 gives radius 5, capped at half the shorter side. A
    // separator one pixel high with a border of 1 has an outline of height 0, hence radius 0, and
    // is filled whole in the border colour instead.
    if (radius > 0.5)
        p.drawRoundedRect(r, radius, radius);
    else if (width() <= 1 || height() <= 1)
        p.fillRect(rect(), m_thickness > 0 ? m_border : m_fill);
    else
        p.drawRect(r);
}

// ---- ColourSwatch ----

ColourSwatch::ColourSwatch(QWidget *parent)
    : RoundedRect(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ColourSwatch::mousePressEvent(QMouseEvent *event)
{
    // Only the left button is reported and accepted; other buttons take the base class's handling.
    if (event->button() == Qt::LeftButton) {
        emit MouseDown(event->position().toPoint().x(), event->position().toPoint().y());
        event->accept();
        return;
    }
    RoundedRect::mousePressEvent(event);
}

void ColourSwatch::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit MouseUp(event->position().toPoint().x(), event->position().toPoint().y());
        event->accept();
        return;
    }
    RoundedRect::mouseReleaseEvent(event);
}

// ---- SegmentedControl ----

SegmentedControl::SegmentedControl(QWidget *parent)
    : QWidget(parent)
{
}

void SegmentedControl::addSegment(const QString &caption, int width)
{
    auto *b = new QPushButton(caption, this);
    b->setCheckable(true);
    b->setFocusPolicy(Qt::TabFocus);
    const int index = int(m_buttons.size());
    // A click toggles a checkable button before this runs, so clicking the selected segment
    // unchecks it; press() checks it again. Calling setChecked() does not emit clicked, which is
    // why setSelectedIndex() raises no Action.
    connect(b, &QPushButton::clicked, this, [this, index] { press(index); });
    m_buttons.append(b);
    m_widths.append(width);
    // The first segment added becomes the selection, without an Action.
    if (m_selected < 0)
        setSelectedIndex(index);
    relayout();
    // A child created after its parent is already visible stays hidden until it is shown.
    b->show();
}

QString SegmentedControl::segmentText(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index)->text() : QString();
}

QPushButton *SegmentedControl::segment(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

void SegmentedControl::setSelectedIndex(int index)
{
    // An index of -1 is let through and clears the selection; others out of range change nothing.
    if (index < -1 || index >= m_buttons.size())
        return;
    m_selected = index;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setChecked(i == index);
}

void SegmentedControl::press(int index)
{
    if (index < 0 || index >= m_buttons.size())
        return;
    // Selected before the signal, so that a handler reading selectedIndex() gets the new segment.
    setSelectedIndex(index);
    emit Action(index);
}

void SegmentedControl::relayout()
{
    // Segments share the control's width in proportion to their design widths.
    int total = 0;
    for (int w : std::as_const(m_widths))
        total += w;
    // Also covers a control without segments, and keeps the division below from dividing by zero.
    if (total <= 0)
        return;
    int x = 0;
    for (int i = 0; i < m_buttons.size(); ++i) {
        // The last segment takes what integer division leaves over: three equal segments in 100
        // pixels get 33, 33 and 34.
        const int w = i == m_buttons.size() - 1 ? width() - x : width() * m_widths.at(i) / total;
        m_buttons.at(i)->setGeometry(x, 0, w, height());
        x += w;
    }
}

void SegmentedControl::resizeEvent(QResizeEvent *)
{
    relayout();
}

// ---- UpDownArrows ----

UpDownArrows::UpDownArrows(QWidget *parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {m_up, m_down}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        // Holding an arrow down emits clicked repeatedly, so UpPressed and DownPressed repeat as
        // well.
        b->setAutoRepeat(true);
    }
    connect(m_up, &QToolButton::clicked, this, &UpDownArrows::UpPressed);
    connect(m_down, &QToolButton::clicked, this, &UpDownArrows::DownPressed);
}

void UpDownArrows::resizeEvent(QResizeEvent *)
{
    const int h = height() / 2;
    m_up->setGeometry(0, 0, width(), h);
    // The lower arrow takes the odd pixel: a height of 21 splits into 10 and 11.
    m_down->setGeometry(0, h, width(), height() - h);
}

// ---- ResizerGrip ----

ResizerGrip::ResizerGrip(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::SizeVerCursor);
    setFocusPolicy(Qt::NoFocus);
}

void ResizerGrip::paintEvent(QPaintEvent *)
{
    // A bar 8 pixels high across the middle of the 16-pixel strip.
    QPainter p(this);
    const QColor bar = Services::isDarkMode() ? QColor(0xA8, 0xAA, 0xAC) : QColor(0x21, 0x22, 0x20);
    p.fillRect(QRect(0, 4, width(), 8), bar);
}

void ResizerGrip::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    emit MouseDown(pos.x(), pos.y());
    event->accept();
}

void ResizerGrip::mouseMoveEvent(QMouseEvent *event)
{
    // buttons() holds the buttons that are down during the move; button() is always NoButton for
    // move events.
    if (event->buttons() & Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        emit MouseDrag(pos.x(), pos.y());
    }
}

void ResizerGrip::enterEvent(QEnterEvent *event)
{
    emit MouseEnter();
    QWidget::enterEvent(event);
}

} // namespace tessaly
