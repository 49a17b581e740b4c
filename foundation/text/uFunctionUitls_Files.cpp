/*
 * Deletes and copies folder trees and converts pictures and bytes held in memory. The tree
 * functions list a folder through entriesOf and descend only where isRealFolder agrees, so a link
 * is handled as a single entry. DeleteDir does the recursive deletion, also for DealDeleteDir,
 * which afterwards removes the folders it collected, and for DeleteFileByCondition, which reaches
 * it through removeEntry. CopyAllFile prepares the target and leaves the recursion to copyTree.
 */
#include "text/uFunctionUitls_Files.h"

#include "CommonFunction.h"
#include "ConvertError.h"
#include "Dataset.h"
#include "settings/uFunctionUitls_Param.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <stdexcept>

namespace tessaro {

namespace {

// Hidden and system entries are listed too, since one left unseen would keep its folder from
// becoming empty; the System filter also brings in links whose target is gone. Without
// NoDotAndDotDot the recursion would climb into the parent folder.
QFileInfoList entriesOf(const QString& folder) {
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                      QDir::Name);
}

// A symbolic link counts as a file: deleting it removes the link, never what it points to.
bool isRealFolder(const QFileInfo& info) {
    return info.isDir() && !info.isSymLink();
}

bool removeEntry(const QFileInfo& info) {
    if (isRealFolder(info)) {
        // No keep name is passed, so nothing below the folder is spared by its name.
        DeleteDir(info.filePath(), QString(), true, nullptr, nullptr, false);
        return !info.exists();
    }
    return QFile::remove(info.filePath());
}

// The position is passed by reference through all levels, so progress carries on from one
// sub-folder to the next instead of restarting.
void copyTree(const QString& source, const QString& target, const StatusCallback& status, bool deleteSource,
              const ProgressCallback& progress, const QString& exclusion, int& position) {
    const QString lowerExclusion = exclusion.toLower();
    for (const QFileInfo& info : entriesOf(source)) {
        const QString name = info.fileName();
        // Tested before the folder check, so a folder named "SetUp" is skipped with everything
        // below it.
        if (name.compare(QStringLiteral("SetUp"), Qt::CaseInsensitive) == 0 ||
            name.compare(QStringLiteral("SetUp.exe"), Qt::CaseInsensitive) == 0)
            continue;
        const QString targetPath = QDir(target).filePath(name);
        if (isRealFolder(info)) {
            // The target folder must exist before its files are copied. An empty source folder is
            // therefore recreated as well, and with deleteSource the source folders themselves
            // remain.
            if (!QDir().mkpath(targetPath))
                throw std::runtime_error("创建文件夹失败");
            copyTree(info.filePath(), targetPath, status, deleteSource, progress, exclusion, position);
            continue;
        }
        // The total is not known in advance, so each file adds 10 and the report stops at 100: the
        // tenth file and all later ones show 100. Excluded files count too, as their test comes
        // afterwards.
        position += 10;
        if (progress)
            progress(std::min(position, 100));
        // Only files reach this test; a folder whose name contains the exclusion has already been
        // entered.
        if (!lowerExclusion.isEmpty() && name.toLower().contains(lowerExclusion))
            continue;
        // QFile::copy refuses to overwrite, so a file already at the target has to go first.
        QFile::remove(targetPath);
        const bool copied = QFile::copy(info.filePath(), targetPath);
        if (status)
            status(QStringLiteral("正在复制文件：") + info.filePath());
        // A source file goes only once its copy exists; a failed copy must not lose it.
        if (copied && deleteSource)
            QFile::remove(info.filePath());
    }
}

// QDir takes an empty path for the working directory, so a blank argument would otherwise empty
// the folder the program runs in.
void checkDeletableFolder(const QString& folder) {
    if (folder.trimmed().isEmpty())
        throw std::invalid_argument("A folder to delete from is needed");
    if (QDir(QFileInfo(folder).absoluteFilePath()).isRoot())
        throw std::invalid_argument("Deleting from a root folder is refused");
}

} // namespace

void DeleteDir(const QString& folder, const QString& keepName, bool removeFolder, QStringList* output,
               QStringList* folders, bool collectFolders) {
    checkDeletableFolder(folder);
    const QFileInfo top(folder);
    if (top.isSymLink() || !top.isDir())
        return;
    // Both names are compared trimmed, and a keep name of blanks alone spares nothing.
    const QString keep = keepName.trimmed();
    for (const QFileInfo& info : entriesOf(folder)) {
        if (isRealFolder(info)) {
            // Going down first puts the deepest folders at the front of the list: for a/b below
            // the top, a/b is appended before a. DealDeleteDir relies on this order.
            DeleteDir(info.filePath(), keepName, removeFolder, output, folders, collectFolders);
            if (collectFolders && folders)
                folders->append(info.filePath());
            continue;
        }
        // Only files are kept by name; a sub-folder of that name has been handled above like any
        // other.
        if (!keep.isEmpty() && info.fileName().trimmed().compare(keep, Qt::CaseInsensitive) == 0)
            continue;
        // A file another holder has locked stays, as it would where open files cannot be deleted.
        if (!info.isSymLink() && info.isWritable() && CheckFileInUse(info.filePath()))
            continue;
        QFile::remove(info.filePath());
        if (output)
            output->append(QStringLiteral("正在删除: ") + info.filePath());
    }
    // Removes only an empty folder, so one that still holds a kept or locked file stays, and so do
    // its parents.
    if (removeFolder)
        QDir().rmdir(folder);
}

void DealDeleteDir(const QString& folder, const QString& keepName, bool removeFolder, QStringList* output,
                   bool collectFolders) {
    QStringList folders;
    // The top folder is not in the collected list; only removeFolder takes it away. Collected
    // folders that are already gone or not empty just make rmdir fail, which is ignored.
    DeleteDir(folder, keepName, removeFolder, output, &folders, collectFolders);
    for (const QString& path : folders)
        QDir().rmdir(path);
}

void DeleteFileByCondition(const QString& folder, const QString& limitText,
                           const ProgressCallback& progress) {
    checkDeletableFolder(folder);
    if (progress)
        progress(0);
    const TDateTime limit = QVStrToDateTime(limitText);
    for (const QFileInfo& info : entriesOf(folder)) {
        const QString name = info.fileName().trimmed();
        if (name.isEmpty())
            continue;
        // Starting at the limit makes removal the default: a name that gives no valid date keeps
        // this value and passes the test below.
        TDateTime stamp = limit;
        try {
            const QVariant parsed = ConvertToFieldType(name, FieldType::DateTime);
            if (parsed.isValid())
                stamp = TDateTime(parsed.toDateTime());
        } catch (const EConvertError&) {
            // not a date-time: compared as the limit itself, so it goes
        }
        // A name equal to the limit goes as well, and a folder goes with its contents, whatever
        // the names inside.
        if (stamp <= limit)
            removeEntry(info);
    }
    if (progress)
        progress(100);
}

void CopyAllFile(const QString& sourceFolder, const QString& targetFolder, const StatusCallback& status,
                 bool deleteSource, const ProgressCallback& progress, const QString& exclusion) {
    if (progress)
        progress(0);
    // mkpath also succeeds for a folder that already exists, so false means it could not be made.
    if (!QDir().mkpath(targetFolder))
        throw std::runtime_error("创建文件夹失败");
    int position = 0;
    copyTree(sourceFolder, targetFolder, status, deleteSource, progress, exclusion, position);
    if (progress)
        progress(100);
}

void JPGToBMPStream(QIODevice& jpeg, QIODevice& bmp) {
    jpeg.seek(0);
    QImage picture;
    if (!picture.loadFromData(jpeg.readAll(), "JPEG"))
        throw std::runtime_error("The stream holds no JPEG picture");
    // The bitmap is built in memory first, so bmp receives nothing when encoding fails.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "BMP"))
        throw std::runtime_error("The picture cannot be written as a bitmap");
    bmp.write(bytes);
    bmp.seek(0);
}

QString MemoryToBase64(const QByteArray& data) {
    return QString::fromLatin1(data.toBase64());
}

QString MemoryToHEX(const QByteArray& data) {
    return QString::fromLatin1(data.toHex().toUpper());
}

} // namespace tessaro
