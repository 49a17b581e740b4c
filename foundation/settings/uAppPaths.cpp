/*
 * Works out where the program reads its resources and where it writes its files. TESSARO_HOME,
 * when set, takes the place of the executable's folder and also skips the test for write access.
 * Relative paths pass through join, so both separators work.
 */
#include "settings/uAppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tessaro {
namespace {

QString executableFolder() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Libraries also run without an application object (tests, tools); ask the system instead.
    const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    // The link is empty where /proc is not available; the working directory then has to do.
    return target.isEmpty() ? QDir::currentPath() : QFileInfo(target).absolutePath();
}

QString join(const QString& AFolder, const QString& ARelative) {
    QString relative = ARelative;
    relative.replace(u'\\', u'/');
    // Leading separators are dropped, so "\Skin\Icon.ico" stays below the folder.
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    return QDir::cleanPath(AFolder + u'/' + relative);
}

} // namespace

QString AppFolder() {
    const QString home = qEnvironmentVariable("TESSARO_HOME");
    return QDir::cleanPath(home.isEmpty() ? executableFolder() : QDir(home).absolutePath());
}

QString AppDataFolder() {
    const QString folder = AppFolder();
    // The empty data location falls back to the application folder as well.
    if (!qEnvironmentVariableIsEmpty("TESSARO_HOME") || QFileInfo(folder).isWritable())
        return folder;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return data.isEmpty() ? folder : QDir::cleanPath(data);
}

QString AppResourcePath(const QString& ARelative) {
    const QString path = join(AppFolder(), ARelative);
    // A home folder holds what the user changed; the shipped resources stay beside the executable.
    if (!qEnvironmentVariableIsEmpty("TESSARO_HOME") && !QFileInfo::exists(path)) {
        const QString shipped = join(executableFolder(), ARelative);
        if (QFileInfo::exists(shipped))
            return shipped;
    }
    // When neither place has the file, the path under the application folder is returned, so
    // callers must allow for a missing file.
    return path;
}

QString AppDataPath(const QString& ARelative) {
    return join(AppDataFolder(), ARelative);
}

} // namespace tessaro
