#include "core/sharedcontrols.h"

#include "core/services.h"

#include <QEnterEvent>
#include <QPainter>

namespace tessaly {

medButton::medButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, &medButton::Action);
}

QSize medButton::sizeHint() const
{
    return {80, 22};
}

void medButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool dark = Services::isDarkMode();
    QColor fill = dark ? QColor(0x3A, 0x3A, 0x3A) : QColor(0x6A, 0x6C, 0x6B);
    if (isDown())
        fill = QColor(0x20, 0x20, 0x20);
    else if (m_hover)
        fill = fill.lighter(130);
    if (!isEnabled())
        fill = fill.darker(130);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 4, 4);
    p.setPen(isEnabled() ? Qt::white : QColor(0xA0, 0xA0, 0xA0));
    p.drawText(rect(), Qt::AlignCenter, text());
}

void medButton::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void medButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

LabelClass::LabelClass(QWidget *parent)
    : QLabel(parent)
{
    updateAppearance();
}

LabelClass::LabelClass(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    updateAppearance();
}

void LabelClass::updateAppearance()
{
    if (!Services::isDarkMode()) {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        setPalette(pal);
    }
}

void LabelClass::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        // setPalette raises PaletteChange itself; only react to the system's.
        if (event->type() == QEvent::ApplicationPaletteChange)
            updateAppearance();
    }
    QLabel::changeEvent(event);
}

optionTimer::optionTimer(QObject *parent)
    : QTimer(parent)
{
    setInterval(200);
    connect(this, &QTimer::timeout, this, &optionTimer::poll);
}

void optionTimer::poll()
{
    const bool down = Services::altKeyDown();
    if (down == m_down)
        return;
    m_down = down;
    if (down)
        emit KeyDown();
    else
        emit KeyUp();
}

} // namespace tessaly
