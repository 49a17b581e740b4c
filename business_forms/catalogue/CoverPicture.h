#pragma once

#include "Definition.h"
#include "uMsgUtils.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

class QProgressBar;
class QLabel;
class QWidget;

namespace tessaro {

/// Upload progress of a cover, posted to the dialog: W the mode (0 begin, 1 work, 2 end), L the count.
inline constexpr unsigned WM_COVER_UPLOAD_PROGRESS = WM_APP + 290;

/// A cover file as checked before upload: the bytes are exactly the file's, sent unchanged.
struct TCoverFile {
    enum class TResult { Accepted, TooLarge, NotPicture, Unreadable };
    TResult Result = TResult::Unreadable;
    QByteArray Bytes;
    QImage Picture;
    QString Format; // "jpeg" or "png"
    QString Why;    // what was wrong, for the error log
};

/// Largest cover accepted, in bytes.
inline constexpr qint64 kMaxCoverSize = 2097152;

/// Checks the size first (nothing read above the limit), then reads the file once and decodes it by
/// its content; only JPEG and PNG are accepted.
TCoverFile ReadCoverFile(const QString& AFileName);

/// Refuses a cover that was not accepted: "图片超过限定大小！" for a file above the limit; any other
/// refusal raises, for the handler guard to log and show.
void RefuseCover(const TCoverFile& AFile, QWidget* AOwner);

/// Asks for a cover with the open-file dialog "选择要上传的图书封面" (starting in AFolder, which becomes
/// the chosen file's folder), checks it and shows it in the label; nullopt when cancelled or refused
/// (as RefuseCover refuses).
std::optional<TCoverFile> ChooseCover(QWidget* AOwner, QString& AFolder, const QString& AFilter,
                                      QLabel* AImage);

/// Sends "image.upload" with the Base64 of the bytes on a worker thread and waits, serving the GUI;
/// progress goes to the window as WM_COVER_UPLOAD_PROGRESS. True when the transport succeeded.
bool UploadCoverImage(const QByteArray& ABytes, THandle AProgressTarget, QString& AReply);

/// Applies one progress message to a bar: 0 shows it at 0 of the count, 1 moves it, 2 hides it.
void ApplyUploadProgress(QProgressBar* ABar, int AMode, int ACount);

/// The downloaded cover of a book ("HotInfo/" + id + ".jpg"), read by its content; a null image when
/// the id is no plain file name or the file is missing or unreadable.
QImage ReadDownloadedCover(const QString& ABookId);

} // namespace tessaro
