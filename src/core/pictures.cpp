#include "core/pictures.h"

namespace tessaly {

QImage projectPicture(ProjectPicture)
{
    return QImage();
}

QImage builtInLogo(int)
{
    return QImage();
}

} // namespace tessaly
