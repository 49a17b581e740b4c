#pragma once

#include "ordering/fmBookOrderShow.h"

#include <QByteArray>
#include <QPointer>
#include <memory>

class QProgressBar;
class QPushButton;
class QWidget;

namespace tessaro {

/// The book detail popup of the own catalogue: besides the book it takes a new cover (JPEG or PNG, at
/// most 2 MiB), uploads it, binds it to the book and marks the book's row as having a picture.
class TfrmBookEditShow : public TfrmBookOrderShow {
public:
    /// Height of the button row below the book panel.
    static constexpr int kButtonRowHeight = 40;

    explicit TfrmBookEditShow(QWidget* AOwner = nullptr);

    /// 0: a book without cover, 1: with one, 3: a read-only detail view.
    int Mode = 0;
    /// The opener's list; its current row is the book. Shared so that a write after the opener reloaded
    /// never reaches a released set.
    std::shared_ptr<Dataset> Books;

    void FormShow() override;
    void FormDestroy() override;
    void ShowData() override;

    /// "上传" / "图片修改": choose and check a picture.
    void cxbtnLoadPicClick();
    /// "确定": upload the new picture and bind it to the book.
    void cxbtnUpdateClick();
    bool NewPictureLoaded() const { return FNewPicture; }
    /// The id of the book shown, taken when the popup was shown.
    QString ShownBookId() const { return FBookId; }

    QWidget* pnlButtons = nullptr;
    QPushButton* cxbtnLoadPic = nullptr;
    QPushButton* cxbtnUpdate = nullptr;
    QPushButton* cxbtnCancel = nullptr;
    QLabel* cxlblPs = nullptr;
    QProgressBar* cxprgImageWork = nullptr;

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void SetBusy(bool ABusy);
    /// Binds the uploaded picture to the book; true when the platform accepted it.
    bool BindPicture(const QString& AImageId);
    /// Writes the new address and VERSION 1 into the row of the shown book, if the list still holds it.
    void MarkRow(const QString& AUrl);
    bool FNewPicture = false;
    bool FBusy = false;
    QByteArray FCoverBytes;
    QString FBookId;
    QString FCoverFolder;
};

/// The newest popup; cleared when it goes.
extern QPointer<TfrmBookEditShow> frmBookEditShow;

/// Opens the popup owned by the opener for the current row of the books at the screen position (the
/// window keeps its width and loses its title line), in the mode, without waiting.
TfrmBookEditShow* OpenBookEditShow(QWidget* AOpener, std::shared_ptr<Dataset> ABooks, const QPoint& APosition,
                                   int AMode);

} // namespace tessaro
