#pragma once
// The per-user data folder: "Tessaly" under the platform's application-data
// location. Tests point it at a temporary folder with setDataFolderOverride.

#include <QString>

namespace tessaly {

// The folder path (not created).
QString dataFolderPath();
// A file in the data folder.
QString dataFilePath(const QString &name);
// Creates the folder when missing; true when it exists afterwards.
bool ensureDataFolder();

// Redirects the data folder (tests); an empty path restores the real one.
void setDataFolderOverride(const QString &path);

} // namespace tessaly
