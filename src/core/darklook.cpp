#include "core/darklook.h"

#include "core/services.h"

#include <QPalette>
#include <QWidget>

namespace tessaly {

void applyDarkLook(QWidget *window)
{
    if (!window || Services::isDarkMode())
        return;
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, darkLookColour());
    window->setPalette(pal);
    window->setAutoFillBackground(true);
}

} // namespace tessaly
