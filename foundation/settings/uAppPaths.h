#pragma once

#include <QString>

namespace tessaro {

/// The application folder: the folder in TESSARO_HOME when that is set, else the executable's folder.
/// Read-only resources (skins, sounds, pages, templates) are read from here.
QString AppFolder();
/// The folder for files the program writes (Param, XmlNode, HotInfo, set-up and export folders): the
/// application folder, or the user's data folder when the application folder is not writable.
QString AppDataFolder();
/// A path relative to the application folder; "Skin\Icon.ico" and "Skin/Icon.ico" give the same path.
/// A resource missing under TESSARO_HOME is read from beside the executable when it is there.
QString AppResourcePath(const QString& ARelative);
/// A path relative to the folder for written files, with the same separator rule.
QString AppDataPath(const QString& ARelative);

} // namespace tessaro
