/*
 * Changes only the palette's Window role and keeps its other colours; auto-fill makes Qt paint the
 * background with it.
 */
#include "core/darklook.h"

#include "core/services.h"

#include <QPalette>
#include <QWidget>

namespace tessaly {

void applyDarkLook(QWidget *window, const QColor &colour)
{
    if (!window || Services::isDarkMode())
        return;
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, colour);
    window->setPalette(pal);
    window->setAutoFillBackground(true);
}

} // namespace tessaly
