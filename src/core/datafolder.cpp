#include "core/datafolder.h"

#include <QDir>
#include <QStandardPaths>

namespace tessaly {

namespace {
QString &overridePath()
{
    static QString path;
    return path;
}
} // namespace

QString dataFolderPath()
{
    if (!overridePath().isEmpty())
        return overridePath();
    // GenericDataLocation is the user's application-data folder itself; the
    // program keeps its state in a child folder named after it.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("Tessaly"));
}

QString dataFilePath(const QString &name)
{
    return QDir(dataFolderPath()).filePath(name);
}

bool ensureDataFolder()
{
    return QDir().mkpath(dataFolderPath());
}

void setDataFolderOverride(const QString &path)
{
    overridePath() = path;
}

} // namespace tessaly
