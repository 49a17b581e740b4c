/*
 * Extends the book popup with a row of buttons for replacing the cover. OpenBookEditShow hands
 * over the list and the mode before showing the window, and FormShow then fixes the book id and
 * sets up the controls for that mode. Choosing a picture only stores its bytes; confirming uploads
 * them, binds the returned image id to the book and finally writes the address into the list row.
 * While this runs a busy flag blocks the buttons and closing. The id taken at the start, not the
 * list's current row, identifies the book throughout.
 */
#include "catalogue/fmBookEditShow.h"

#include "CommonXMLInfo.h"
#include "QVXMLBaseUtils.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/OpenFileUtils.h"
#include "catalogue/CoverPicture.h"
#include "forms/FormGuard.h"
#include "platform/BusinessParamUtils.h"
#include "text/DisplayText.h"
#include "threads/FormJobThread.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>

namespace tessaro {

QPointer<TfrmBookEditShow> frmBookEditShow;

TfrmBookEditShow::TfrmBookEditShow(QWidget* AOwner) : TfrmBookOrderShow(AOwner) {
    setObjectName(QStringLiteral("frmBookEditShow"));
    ShowType = TSHOWTYPE::BookImport;
    // The title height counts twice here; OpenBookEditShow takes one of them off again, or sets a
    // shorter height for the read-only view.
    setFixedSize(kPanelWidth, kTitleHeight + kPanelHeight + kButtonRowHeight + kTitleHeight);
    pnlButtons = new QFrame(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setGeometry(0, kTitleHeight + kPanelHeight, kPanelWidth, kButtonRowHeight);
    pnlButtons->setStyleSheet(QStringLiteral("#pnlButtons { background: white; }"));
    auto* row = new QHBoxLayout(pnlButtons);
    row->setContentsMargins(8, 4, 8, 4);
    cxlblPs = new QLabel(QStringLiteral("注：图片格式jpg或png，大小不超过2M。"), pnlButtons);
    cxlblPs->setObjectName(QStringLiteral("cxlblPs"));
    cxprgImageWork = new QProgressBar(pnlButtons);
    cxprgImageWork->setObjectName(QStringLiteral("cxprgImageWork"));
    cxprgImageWork->setMaximumWidth(90);
    cxprgImageWork->hide();
    cxbtnLoadPic = new QPushButton(QStringLiteral("上传"), pnlButtons);
    cxbtnLoadPic->setObjectName(QStringLiteral("cxbtnLoadPic"));
    cxbtnUpdate = new QPushButton(QStringLiteral("确定"), pnlButtons);
    cxbtnUpdate->setObjectName(QStringLiteral("cxbtnUpdate"));
    cxbtnCancel = new QPushButton(QStringLiteral("取消"), pnlButtons);
    cxbtnCancel->setObjectName(QStringLiteral("cxbtnCancel"));
    row->addWidget(cxlblPs);
    row->addStretch(1);
    row->addWidget(cxprgImageWork);
    row->addWidget(cxbtnLoadPic);
    row->addWidget(cxbtnUpdate);
    row->addWidget(cxbtnCancel);
    // The controls start hidden because Mode is not yet known in the constructor; FormShow decides
    // whether they appear.
    for (QWidget* control : {static_cast<QWidget*>(cxbtnLoadPic), static_cast<QWidget*>(cxbtnUpdate),
                             static_cast<QWidget*>(cxbtnCancel), static_cast<QWidget*>(cxlblPs)})
        control->hide();
    connect(cxbtnLoadPic, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("cxbtnLoadPicClick"), [this] { cxbtnLoadPicClick(); }); });
    connect(cxbtnUpdate, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("cxbtnUpdateClick"), [this] { cxbtnUpdateClick(); }); });
    connect(cxbtnCancel, &QPushButton::clicked, this, [this] { close(); });
}

// Mode and Books must be set before the window is shown, since the captions and the visible
// controls are derived from Mode once, here.
void TfrmBookEditShow::FormShow() {
    TfrmBookOrderShow::FormShow();
    // Copied after the base class has run and kept from then on, so binding and marking still mean
    // this book when the list moves to another row.
    FBookId = BookID;
    QFont bold = lblFormTitle->font();
    bold.setBold(true);
    lblFormTitle->setFont(bold);
    // Modes are not checked against a range: any value except 3 gets the upload controls, while
    // any value except 0 and 1 gets the detail title.
    const bool upload = Mode != 3;
    for (QWidget* control : {static_cast<QWidget*>(cxbtnLoadPic), static_cast<QWidget*>(cxbtnUpdate),
                             static_cast<QWidget*>(cxbtnCancel), static_cast<QWidget*>(cxlblPs)})
        control->setVisible(upload);
    pnlButtons->setVisible(upload);
    if (Mode == 0) {
        lblFormTitle->setText(QStringLiteral("图书封面上传"));
        if (CoverImage().isNull())
            imgBook->setText(QStringLiteral("暂无图片,请点击上传按钮"));
    } else if (Mode == 1) {
        lblFormTitle->setText(QStringLiteral("修改图书封面"));
        cxbtnLoadPic->setText(QStringLiteral("图片修改"));
    } else {
        lblFormTitle->setText(QStringLiteral("图书详情展示"));
    }
}

void TfrmBookEditShow::FormDestroy() {
    if (frmBookEditShow == this)
        frmBookEditShow = nullptr;
    TfrmBookOrderShow::FormDestroy();
}

// The base class reads from DataSet, so it is pointed at the shared list first. The date is
// rewritten afterwards because the base class fills the same label; a missing, empty or null date
// leaves the base text as it is.
void TfrmBookEditShow::ShowData() {
    DataSet = Books.get();
    TfrmBookOrderShow::ShowData();
    // The own catalogue keeps the publication date as a date: shown without a time.
    const Field* published =
        Books && !Books->IsEmpty() ? Books->FindField(QStringLiteral("PUBLISH_DATE")) : nullptr;
    if (published && !published->IsNull()) {
        PublishDate = DisplayDate(published->Value());
        lblPublishDate->setText(QStringLiteral("出版时间： ") + PublishDate);
    }
}

void TfrmBookEditShow::cxbtnLoadPicClick() {
    const auto cover = ChooseCover(this, FCoverFolder,
                                   QStringLiteral("所有(jpg;png)|*.jpg;*.png|jpg|*.jpg|png|*.png"), imgBook);
    // Without a chosen cover the method leaves everything alone, so a picture picked earlier stays
    // ready for upload.
    if (!cover)
        return;
    FCoverBytes = cover->Bytes;
    FNewPicture = true;
}

// The close image is disabled together with the buttons, since closing must wait until the upload
// and the binding have ended.
void TfrmBookEditShow::SetBusy(bool ABusy) {
    FBusy = ABusy;
    for (QWidget* control : {static_cast<QWidget*>(cxbtnLoadPic), static_cast<QWidget*>(cxbtnUpdate),
                             static_cast<QWidget*>(cxbtnCancel), static_cast<QWidget*>(imgClose)})
        control->setEnabled(!ABusy);
}

// Disabling controls does not stop a close request from the window system or from code, so the
// event itself is refused while work is running.
void TfrmBookEditShow::closeEvent(QCloseEvent* AEvent) {
    if (FBusy) {
        AEvent->ignore();
        return;
    }
    TfrmBookOrderShow::closeEvent(AEvent);
}

// Confirming without a new picture is simply a close: nothing is sent and the row keeps its
// values.
void TfrmBookEditShow::cxbtnUpdateClick() {
    if (!FNewPicture) {
        close();
        return;
    }
    SetBusy(true);
    // The popup can be destroyed while the upload or the binding runs. The guarded pointer turns
    // null in that case, and the method must then leave without touching a member.
    QPointer<TfrmBookEditShow> alive(this);
    QString reply;
    const bool answered = UploadCoverImage(FCoverBytes, Handle(), reply);
    if (!alive)
        return;
    // This stays false unless all the steps succeed: an answer arrived, it reports success, it
    // carries an image id, and the platform accepted the binding. An uploaded picture that could
    // not be bound therefore counts as a failure too.
    bool bound = false;
    QString url;
    if (answered) {
        const TUpdateImgInfo image(reply, ErrorClass<TUpdateImgInfoErr>);
        if (image.IsSuccess() && !image.GetImgId().isEmpty()) {
            url = image.GetImgUrl();
            bound = BindPicture(image.GetImgId());
            if (!alive)
                return;
        }
    }
    // Has to come before close(), because closeEvent ignores the request as long as the busy flag
    // is set.
    SetBusy(false);
    // A failed upload keeps the popup with its picture, so that the user sees it did not take.
    if (!bound) {
        ShowMsgEx(QStringLiteral("图片上传失败！"), itIcoExcl, this);
        return;
    }
    MarkRow(url);
    close();
}

// Returns false when the action cannot start, when no request handler is assigned, when the
// request fails or when the reply reports an error; the caller treats these alike.
bool TfrmBookEditShow::BindPicture(const QString& AImageId) {
    const TFormAction action(this, QStringLiteral("BindPicture"));
    if (!action.Started())
        return false;
    QString reply;
    // Starts as false so that a missing handler, which leaves it untouched, is not taken for
    // success.
    bool ok = false;
    const QString bookId = FBookId;
    RunFormJob(QStringLiteral("绑定图书图片"), [&] {
        if (OnPostStrRemoteEventEx)
            OnPostStrRemoteEventEx(QStringLiteral("combook.image.update"),
                                   TRouterParams{{"bookId", bookId}, {"imageId", AImageId}}, reply, ok, true);
    });
    if (!ok)
        return false;
    const TCommResponseInfo response(reply, ErrorClass<TCommResponseInfoErr>);
    return response.IsSuccess();
}

// Searches by book id and changes the first match only. If the list was reloaded without this
// book, nothing is written.
void TfrmBookEditShow::MarkRow(const QString& AUrl) {
    if (!Books)
        return;
    const int key = Books->FieldIndex(QStringLiteral("BOOK_ID"));
    for (int row = 0; row < Books->RecordCount(); ++row) {
        if (Books->ValueAt(row, key).toString() != FBookId)
            continue;
        // The user may have moved on in the list: write the shown book's row and go back.
        const int current = Books->RecNo();
        // Rows are counted from 0 in ValueAt but records from 1 in SetRecNo: a match at row 4 is
        // record 5.
        Books->SetRecNo(row + 1);
        Books->Edit();
        Books->FieldByName(QStringLiteral("IMAGE_URL")).SetAsString(AUrl);
        Books->FieldByName(QStringLiteral("VERSION")).SetAsInteger(1);
        Books->Post();
        // A record number of 0 or less means there was no current record to return to.
        if (current > 0)
            Books->SetRecNo(current);
        return;
    }
}

// The upload is given this window's handle, and its progress comes back as a message to it. That
// message is consumed here; all others go on to the base class.
qintptr TfrmBookEditShow::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_COVER_UPLOAD_PROGRESS) {
        ApplyUploadProgress(cxprgImageWork, static_cast<int>(AMessage.WParam),
                            static_cast<int>(AMessage.LParam));
        return 0;
    }
    return TfrmBookOrderShow::WndProc(AMessage);
}

// The global is replaced by the newest popup, while an older one may stay open; FormDestroy
// compares before clearing for that reason.
TfrmBookEditShow* OpenBookEditShow(QWidget* AOpener, std::shared_ptr<Dataset> ABooks, const QPoint& APosition,
                                   int AMode) {
    auto* popup = RunFormCreate(new TfrmBookEditShow(AOpener));
    frmBookEditShow = popup;
    popup->Books = std::move(ABooks);
    popup->Mode = AMode;
    popup->X = APosition.x();
    popup->Y = APosition.y();
    // Without upload controls the window ends where the button row would begin.
    const int height = AMode == 3 ? TfrmBookOrderShow::kTitleHeight + TfrmBookOrderShow::kPanelHeight
                                  : popup->height() - TfrmBookOrderShow::kTitleHeight;
    popup->setFixedSize(popup->width(), height);
    popup->move(APosition);
    popup->show();
    return popup;
}

} // namespace tessaro
