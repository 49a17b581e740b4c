/*
 * Downloads one batch of pictures per thread and saves them into a folder shared by all such
 * threads. Run splits the two lists, takes the folder lock, has FetchPictures empty and refill the
 * folder, and notifies the form while still holding the lock. The bytes come from the
 * OnGetMemoryRemoteEvent callback. An error during fetching is logged and the form is notified all
 * the same.
 */
#include "uThreadUtils_BookPic.h"

#include "WindowMessageDispatcher.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "settings/uAppPaths.h"
#include "settings/uFunctionUitls_Param.h"
#include "text/uFunctionUitls_Files.h"
#include "text/uFunctionUitls_Text.h"
#include "uMsgUtils.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <mutex>
#include <stdexcept>

namespace tessaro {

namespace {

/// Held from emptying "HotInfo" until the form has handled its message, so that no batch empties the
/// folder under another one.
std::mutex HotInfoLock;

void SavePicture(const QString& APath, const QByteArray& AData) {
    // Written beside and renamed over the old file: a reader never sees half a picture.
    QSaveFile file(APath);
    // With the fallback off, open fails when no temporary file can be created, instead of writing
    // over the target in place.
    file.setDirectWriteFallback(false);
    // The tests run in this order and stop at the first failure, so a short write throws before
    // commit and the old picture stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(AData) != AData.size() || !file.commit())
        throw std::runtime_error(("保存图片失败: " + APath).toStdString());
}

} // namespace

TLoadDownBookPicThread::TLoadDownBookPicThread() {
    SetCaption(QStringLiteral("正在下载图书图片"));
    SetName(QStringLiteral("TLoadDownBookPicThread"));
}

QStringList TLoadDownBookPicThread::SplitList(const QString& AText) {
    if (AText.trimmed().isEmpty())
        return {};
    // Empty items are kept because names and addresses are paired by position: "a, ,b" gives three
    // items, the middle one empty.
    QStringList items = AText.split(u',');
    for (QString& item : items)
        item = item.trimmed();
    return items;
}

bool TLoadDownBookPicThread::IsPlainFileName(const QString& AName) {
    const QString name = AName.trimmed();
    // Together with the character test this keeps a name inside the folder: slashes and colons are
    // not plain characters, and ".." fails on its leading dot.
    if (name.isEmpty() || name.size() > kMaxNameLength || name.startsWith(u'.'))
        return false;
    for (const QChar c : name) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'_' || c == u'-' || c == u'.';
        if (!plain)
            return false;
    }
    return true;
}

bool TLoadDownBookPicThread::IsWebAddress(const QString& AUrl) {
    const QUrl url(AUrl.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

void TLoadDownBookPicThread::LogError(const QString& AMessage) const {
    CreateErrorLogInfo(ADOConn.get(), LogKey(QStringLiteral("TLoadDownBookPicThread")),
                       QStringLiteral("TLoadDownBookPicThread"), QString(), AMessage, true);
}

// The caller must hold HotInfoLock, since this empties the folder before filling it.
void TLoadDownBookPicThread::FetchPictures() {
    const QString folder = AppDataPath(QStringLiteral("HotInfo"));
    if (!QDir().mkpath(folder))
        throw std::runtime_error("创建文件夹失败");
    DeleteDir(folder, QString(), false, nullptr, nullptr, false);
    for (qsizetype i = 0; i < UrlList.size(); ++i) {
        const QString url = UrlList[i].trimmed();
        if (url.isEmpty())
            continue;
        // Blank addresses were skipped above, so only a real address without a partner ends the
        // batch. With three addresses and two names, the first two pictures are already saved when
        // this throws.
        if (i >= NameList.size())
            throw std::out_of_range(QStringLiteral("List index out of bounds (%1)").arg(i).toStdString());
        const QString name = NameList[i].trimmed();
        if (!name.isEmpty() && !IsPlainFileName(name)) {
            LogError(QStringLiteral("图片文件名无效: ") + name);
            continue;
        }
        if (!IsWebAddress(url)) {
            LogError(QStringLiteral("图片地址无效: ") + url);
            continue;
        }
        QByteArray memory;
        bool ok = false;
        if (OnGetMemoryRemoteEvent)
            OnGetMemoryRemoteEvent(url, memory, ok);
        // A failed fetch, or no callback at all, ends the whole batch, whereas a bad name or empty
        // data costs one picture only.
        if (!ok)
            return;
        if (memory.isEmpty() || name.isEmpty())
            continue;
        const QString path = QDir(folder).filePath(name + QStringLiteral(".jpg"));
        // A file can still be here if it was in use during the emptying or if a name occurs twice.
        // One in use is left alone, any other is replaced.
        if (QFile::exists(path) && CheckFileInUse(path))
            continue;
        SavePicture(path, memory);
    }
}

void TLoadDownBookPicThread::Run() {
    if (Terminated() || PicUrls.isEmpty())
        return;
    const auto tell = [this] {
        SendWindowMessage(FormHandle, TWindowMessage{WM_BOOK_PICTURE_LOADED, 0, 0, {}, {}});
    };
    UrlList = SplitList(PicUrls);
    NameList = SplitList(PicNames);
    // Without names nothing can be saved, so the form is told at once and the folder keeps its
    // contents.
    if (NameList.isEmpty()) {
        tell();
        return;
    }
    const std::lock_guard lock(HotInfoLock);
    try {
        FetchPictures();
    } catch (const std::exception& e) {
        LogError(QString::fromUtf8(e.what()));
    }
    tell();
}

} // namespace tessaro
