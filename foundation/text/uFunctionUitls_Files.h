#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>

namespace tessaro {

/// Receives a progress position from 0 to 100.
using ProgressCallback = std::function<void(int position)>;
/// Receives a status line for display.
using StatusCallback = std::function<void(const QString& text)>;

/// Deletes the folder's files recursively, except files named `keepName` (without regard to case).
/// Symbolic links are removed, never followed. `output` receives a line per deleted file; with
/// `collectFolders`, `folders` receives each sub-folder after everything below it. With `removeFolder`
/// the emptied folders are removed too. Files that cannot be deleted, or that another holder has locked
/// (CheckFileInUse on a writable file), are left. Raises
/// std::invalid_argument for an empty or a root path.
void DeleteDir(const QString& folder, const QString& keepName, bool removeFolder, QStringList* output,
               QStringList* folders, bool collectFolders);
/// DeleteDir, then removes the collected sub-folders, the deepest first.
void DealDeleteDir(const QString& folder, const QString& keepName, bool removeFolder, QStringList* output,
                   bool collectFolders);
/// Removes every entry of the folder whose name, read as a date-time, is not later than `limitText`;
/// entries whose names are no date-time are removed as well.
void DeleteFileByCondition(const QString& folder, const QString& limitText, const ProgressCallback& progress);
/// Copies the source tree into the target, over existing files, except entries named "SetUp" or
/// "SetUp.exe" and files whose name contains `exclusion` (without regard to case). With `deleteSource`
/// each copied source file is deleted. Raises std::runtime_error "创建文件夹失败" when a folder cannot be
/// made.
void CopyAllFile(const QString& sourceFolder, const QString& targetFolder, const StatusCallback& status,
                 bool deleteSource, const ProgressCallback& progress, const QString& exclusion);

/// Reads a JPEG picture from the start of `jpeg` and writes it as a BMP file into `bmp` at its current
/// position, then rewinds `bmp`. Raises std::runtime_error when `jpeg` holds no JPEG picture.
void JPGToBMPStream(QIODevice& jpeg, QIODevice& bmp);
/// Standard Base64 with padding and without line breaks.
QString MemoryToBase64(const QByteArray& data);
/// Two upper-case hexadecimal digits per byte.
QString MemoryToHEX(const QByteArray& data);

} // namespace tessaro
