#pragma once

#include "Definition.h"
#include "threads/BaseThread.h"

#include <QString>
#include <QStringList>

namespace tessaro {

/// Fetches book covers into the folder "HotInfo" for a form and tells the form with
/// WM_BOOK_PICTURE_LOADED when the batch is done. PicUrls and PicNames are comma lists, position for
/// position; picture i is saved as the trimmed name i with ".jpg". Each batch first empties the folder
/// (sub-folders and files in use stay); batches of all threads run one after the other, each holding
/// the folder until its form has handled the message.
class TLoadDownBookPicThread : public TBaseThread {
public:
    /// Longest file name accepted for a picture, extension excluded.
    static constexpr int kMaxNameLength = 200;

    TLoadDownBookPicThread();

    QString PicUrls;
    QString PicNames;
    QStringList UrlList;
    QStringList NameList;
    THandle FormHandle = 0;

    /// The items of a comma list, trimmed, position for position; none for a blank text.
    static QStringList SplitList(const QString& AText);
    /// Whether the trimmed name may become a file name in the folder: letters, digits, "_", "-" and
    /// "." (not first), at most kMaxNameLength characters.
    static bool IsPlainFileName(const QString& AName);
    /// Whether the address is an http or https address.
    static bool IsWebAddress(const QString& AUrl);

protected:
    void Run() override;

private:
    void FetchPictures();
    void LogError(const QString& AMessage) const;
};

} // namespace tessaro
