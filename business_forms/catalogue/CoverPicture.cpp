/*
 * Checks a chosen cover file, previews it, uploads its bytes and reads covers already stored on
 * disk. ChooseCover passes the picked path to ReadCoverFile, which judges size first and content
 * second; a refusal goes to RefuseCover, an accepted cover is shown and returned. UploadCoverImage
 * posts its progress as window messages, whose mode and count ApplyUploadProgress turns into the
 * state of a bar.
 */
#include "catalogue/CoverPicture.h"

#include "WindowMessageDispatcher.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/OpenFileUtils.h"
#include "platform/BusinessParamUtils.h"
#include "settings/uAppPaths.h"
#include "text/uFunctionUitls_Files.h"
#include "threads/FormJobThread.h"
#include "uThreadUtils_BookPic.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <stdexcept>

namespace tessaro {

namespace {

QImage DecodeByContent(const QByteArray& ABytes, QString& AFormat, QString& AWhy) {
    QBuffer buffer;
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Must be set before format() is asked, so that the answer comes from the bytes. Unrecognised
    // content gives an empty format and is refused by the check below.
    reader.setDecideFormatFromContent(true);
    AFormat = QString::fromLatin1(reader.format());
    if (AFormat != u"jpeg" && AFormat != u"png") {
        AWhy = QStringLiteral("不是jpg或png图片");
        return {};
    }
    const QImage image = reader.read();
    if (image.isNull())
        AWhy = reader.errorString();
    return image;
}

} // namespace

TCoverFile ReadCoverFile(const QString& AFileName) {
    TCoverFile cover;
    const QFileInfo info(AFileName);
    if (!info.isFile()) {
        // Result keeps its default, Unreadable, on this return and when opening fails; only the
        // reason is filled in.
        cover.Why = QStringLiteral("文件不存在: ") + AFileName;
        return cover;
    }
    // A file of exactly 2097152 bytes still passes.
    if (info.size() > kMaxCoverSize) {
        cover.Result = TCoverFile::TResult::TooLarge;
        return cover;
    }
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        cover.Why = file.errorString();
        return cover;
    }
    // Read up to one byte beyond the limit: a file that grew since the size check is still refused.
    cover.Bytes = file.read(kMaxCoverSize + 1);
    if (cover.Bytes.size() > kMaxCoverSize) {
        cover.Bytes.clear();
        cover.Result = TCoverFile::TResult::TooLarge;
        return cover;
    }
    cover.Picture = DecodeByContent(cover.Bytes, cover.Format, cover.Why);
    if (cover.Picture.isNull()) {
        // A refused cover carries no bytes, so it cannot be sent on by mistake.
        cover.Bytes.clear();
        cover.Result = TCoverFile::TResult::NotPicture;
        cover.Why = AFileName + u' ' + cover.Why;
        return cover;
    }
    cover.Result = TCoverFile::TResult::Accepted;
    return cover;
}

void RefuseCover(const TCoverFile& AFile, QWidget* AOwner) {
    if (AFile.Result == TCoverFile::TResult::TooLarge) {
        ShowMsgEx(QStringLiteral("图片超过限定大小！"), itIcoExcl, AOwner);
        return;
    }
    throw std::runtime_error((QStringLiteral("图片无法加载: ") + AFile.Why).toStdString());
}

std::optional<TCoverFile> ChooseCover(QWidget* AOwner, QString& AFolder, const QString& AFilter,
                                      QLabel* AImage) {
    const QString path = ChooseOpenFile(AOwner, QStringLiteral("选择要上传的图书封面"), AFolder, AFilter);
    if (path.isEmpty())
        return std::nullopt;
    // Taken over before the check, so the next dialog starts in this folder even when the file is
    // refused.
    AFolder = QFileInfo(path).absolutePath();
    TCoverFile cover = ReadCoverFile(path);
    if (cover.Result != TCoverFile::TResult::Accepted) {
        // Returns only for an oversized file, after its message; for the other results it throws,
        // and the return below is not reached.
        RefuseCover(cover, AOwner);
        return std::nullopt;
    }
    AImage->setPixmap(QPixmap::fromImage(cover.Picture)
                          .scaled(AImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return cover;
}

bool UploadCoverImage(const QByteArray& ABytes, THandle AProgressTarget, QString& AReply) {
    bool ok = false;
    QString reply;
    const QString base64 = MemoryToBase64(ABytes);
    // The job writes ok and reply through references to this function's locals, which relies on
    // RunFormJob not returning before the job has ended.
    RunFormJob(QStringLiteral("上传图书图片"), [&] {
        QStringList names{QStringLiteral("image")};
        QStringList values{base64};
        // Progress is reported from the worker, so it is posted to the window instead of touching
        // a widget from the wrong thread.
        const THttpWorkResponseEvent progress = [AProgressTarget](void*, int AMode, int ACount) {
            PostWindowMessage(AProgressTarget, WM_COVER_UPLOAD_PROGRESS, AMode, ACount);
        };
        // Without an installed transport nothing is sent: ok stays false and the reply empty.
        if (OnPostStrRemoteByLoargeEventEx)
            OnPostStrRemoteByLoargeEventEx(QStringLiteral("image.upload"), names, values, reply, ok, true,
                                           progress);
    });
    AReply = reply;
    return ok;
}

void ApplyUploadProgress(QProgressBar* ABar, int AMode, int ACount) {
    if (!ABar)
        return;
    switch (AMode) {
    case 0:
        ABar->setVisible(true);
        ABar->setMaximum(ACount);
        ABar->setValue(0);
        break;
    case 1:
        ABar->setValue(ACount);
        break;
    // Any mode other than 0 and 1 hides the bar, not just 2.
    default:
        ABar->setVisible(false);
        break;
    }
}

QImage ReadDownloadedCover(const QString& ABookId) {
    // The id becomes part of a path, so it is checked before any file is opened.
    if (!TLoadDownBookPicThread::IsPlainFileName(ABookId))
        return {};
    QImageReader reader(AppDataPath(QStringLiteral("HotInfo/") + ABookId.trimmed() + QStringLiteral(".jpg")));
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

} // namespace tessaro
