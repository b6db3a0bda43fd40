#pragma once
// The application's folder (the executable's own) and its resources folder.

#include <QString>

// The executable's folder, without a trailing separator, unless a test set another.
QString AppFolder();
// Tests point the game at a folder of their own; an empty path goes back to the executable's.
void SetAppFolder(const QString& folder);
// AppFolder() + "/resources".
QString ResourcesFolder();
bool FileExists(const QString& path);
