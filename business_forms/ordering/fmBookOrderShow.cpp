/*
 * Shows one book of a list in a frameless popup at the cursor and fetches its cover in the
 * background. ShowBookOrderShow creates the form, hands it the dataset and the column layout,
 * places it and shows it; showing leads to ShowData, which copies the current row into the string
 * fields and from there into the labels. A single-shot timer started at creation later passes the
 * picture address to a download thread. The thread knows the popup only by its window handle, and
 * WM_BOOK_PICTURE_LOADED makes the popup read the file named after that handle.
 */
#include "fmBookOrderShow.h"

#include "settings/uAppPaths.h"
#include "text/DisplayText.h"
#include "threads/BaseThread.h"
#include "uMsgUtils.h"
#include "uThreadUtils_BookPic.h"
#include "ui/uFormUIUtils.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>

namespace tessaro {

QPointer<TfrmBookOrderShow> frmBookOrderShow;

namespace {

constexpr int kCoverSize = 200;
constexpr int kLineHeight = 26;

/// A label that runs its action when clicked.
class TClickLabel : public QLabel {
public:
    TClickLabel(QWidget* AParent, std::function<void()> AOnClick)
        : QLabel(AParent), FOnClick(std::move(AOnClick)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release, not on press: a left press dragged off the label and let go outside rect()
    // does nothing. An empty action is skipped.
    void mouseReleaseEvent(QMouseEvent* AEvent) override {
        QLabel::mouseReleaseEvent(AEvent);
        if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()) && FOnClick)
            FOnClick();
    }

private:
    std::function<void()> FOnClick;
};

// A missing column and a null value both give an empty string, so one absent column blanks its
// label and the rest still fills.
QString Text(const Dataset& ARow, const QString& AField) {
    const Field* field = ARow.FindField(AField);
    return field && !field->IsNull() ? field->AsString() : QString();
}

double Number(const Dataset& ARow, const QString& AField) {
    const Field* field = ARow.FindField(AField);
    return field && !field->IsNull() ? field->AsFloat() : 0.0;
}

} // namespace

TfrmBookOrderShow::TfrmBookOrderShow(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmBookOrderShow"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Closing frees the popup, which also clears frmBookOrderShow; a raw pointer kept by the
    // opener dangles from then on.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("图书详情"));
    // The design height keeps room for a title line the opener cuts off when it places the window.
    setFixedSize(kPanelWidth, kTitleHeight + kPanelHeight + kTitleHeight);

    lblFormTitle->setGeometry(8, 0, kPanelWidth - 40, kTitleHeight);
    lblFormTitle->hide();
    imgClose = new TClickLabel(this, [this] { close(); });
    imgClose->setObjectName(QStringLiteral("imgClose"));
    imgClose->setGeometry(kPanelWidth - 24, 2, 20, 20);
    imgClose->setAlignment(Qt::AlignCenter);

    pnlMain = new QFrame(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setGeometry(0, kTitleHeight, kPanelWidth, kPanelHeight);
    pnlMain->setFrameShape(QFrame::Box);
    // The #pnlMain selector keeps the border to the panel itself; a rule without it would pass
    // down to the labels inside.
    pnlMain->setStyleSheet(QStringLiteral("#pnlMain { background: white; border: 1px solid black; }"));

    imgBook = new QLabel(pnlMain);
    imgBook->setObjectName(QStringLiteral("imgBook"));
    imgBook->setGeometry(12, 30, kCoverSize, kCoverSize);
    imgBook->setAlignment(Qt::AlignCenter);

    const auto make = [this](const char* AName, int AX, int AY, int AWidth) {
        auto* label = new QLabel(pnlMain);
        label->setObjectName(QString::fromLatin1(AName));
        label->setGeometry(AX, AY, AWidth, kLineHeight);
        return label;
    };
    lblBookName = make("lblBookName", 226, 8, 310);
    lblBookName->setFixedHeight(40);
    lblBookName->setWordWrap(true);
    QFont bold = lblBookName->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 1);
    lblBookName->setFont(bold);

    // Two columns of rows 26 high: row n starts at 52 + n * 26, so row 6 runs from 208 to 234
    // inside the 260 high panel. The left column ends at 226 + 164 = 390, just before the right
    // one at 392.
    constexpr int left = 226;
    constexpr int right = 392;
    constexpr int top = 52;
    lblAuthor = make("lblAuthor", left, top, 164);
    lblTranslator = make("lblTranslator", left, top + kLineHeight, 164);
    lblISBN = make("lblISBN", left, top + 2 * kLineHeight, 164);
    lblPublisher = make("lblPublisher", left, top + 3 * kLineHeight, 164);
    lblPublishDate = make("lblPublishDate", left, top + 4 * kLineHeight, 164);
    lblEdition = make("lblEdition", left, top + 5 * kLineHeight, 164);
    lblPackageSize = make("lblPackageSize", left, top + 6 * kLineHeight, 164);
    lblBinding = make("lblBinding", right, top, 150);
    lblFormat = make("lblFormat", right, top + kLineHeight, 150);
    lblAttach = make("lblAttach", right, top + 2 * kLineHeight, 150);
    lblPageCount = make("lblPageCount", right, top + 3 * kLineHeight, 150);
    lblPriceCaption = make("lblPriceCaption", right, top + 4 * kLineHeight, 70);
    lblPrice = make("lblPrice", right + 70, top + 4 * kLineHeight, 80);
    QFont price = lblPrice->font();
    price.setBold(true);
    price.setItalic(true);
    lblPrice->setFont(price);
    lblPrice->setStyleSheet(QStringLiteral("color: %1;").arg(WinColor(0x0066FF).name()));
    lblDetail = make("lblDetail", right, top + 6 * kLineHeight, 80);
    lblDetail->setText(QStringLiteral("详细>>"));
    lblDetail->hide();

    // ShowData writes these captions again in front of the values, so a changed text has to change
    // in both places; only lblPriceCaption keeps what is set here.
    lblAuthor->setText(QStringLiteral("作        者："));
    lblTranslator->setText(QStringLiteral("译     者："));
    lblISBN->setText(QStringLiteral("I S B N："));
    lblPublisher->setText(QStringLiteral("出  版  社："));
    lblPublishDate->setText(QStringLiteral("出版时间："));
    lblEdition->setText(QStringLiteral("版     次："));
    lblBinding->setText(QStringLiteral("装        帧："));
    lblFormat->setText(QStringLiteral("开     本："));
    lblAttach->setText(QStringLiteral("附 属 品："));
    lblPackageSize->setText(QStringLiteral("包  册  数："));
    lblPageCount->setText(QStringLiteral("页        数："));
    lblPriceCaption->setText(QStringLiteral("定        价："));

    tmrGetBookPic.setInterval(500);
    tmrGetBookPic.setSingleShot(true);
    QObject::connect(&tmrGetBookPic, &QTimer::timeout, this, [this] { tmrGetBookPicTimer(); });
}

TfrmBookOrderShow::~TfrmBookOrderShow() = default;

void TfrmBookOrderShow::FormCreate() {
    TfrmNormalForm::FormCreate();
    // Cleared here, so an opener has to assign DataSet after RunFormCreate, as ShowBookOrderShow
    // does.
    DataSet = nullptr;
    // The tick comes from the event loop, normally after ShowData has filled the BookID and PicUrl
    // that CanLoadPicture tests. The timer fires once, so a popup filled later than that gets no
    // cover.
    tmrGetBookPic.start();
}

void TfrmBookOrderShow::FormShow() {
    TfrmNormalForm::FormShow();
    ShowData();
}

void TfrmBookOrderShow::FormDestroy() {
    // A tick after this point would launch a download for a window that is going away.
    tmrGetBookPic.stop();
    TfrmNormalForm::FormDestroy();
}

void TfrmBookOrderShow::closeEvent(QCloseEvent* AEvent) {
    DestroyForm();
    TfrmNormalForm::closeEvent(AEvent);
}

void TfrmBookOrderShow::SetItem(QLabel* ALabel, const QString& ACaption, const QString& AValue, int ABlanks) {
    ALabel->setText(ACaption + QString(ABlanks, u' ') + AValue);
}

// Needs DataSet on a valid row, which ShowData checks first. Column names are no guide here:
// StandISBN fills Translator, BCID fills Edition and EXT_ISBN fills Attachment.
void TfrmBookOrderShow::ReadBookOrder() {
    const Dataset& row = *DataSet;
    PicUrl = Text(row, QStringLiteral("ImageUrl"));
    PageUrl = Text(row, QStringLiteral("Url"));
    BookName = Text(row, QStringLiteral("RBookName"));
    BookID = Text(row, QStringLiteral("Book_ID"));
    Author = Text(row, QStringLiteral("Author"));
    Translator = Text(row, QStringLiteral("StandISBN"));
    ISBN = Text(row, QStringLiteral("ISBN"));
    Publisher = Text(row, QStringLiteral("PublishComName"));
    PublishDate = Text(row, QStringLiteral("PublishDate"));
    Edition = Text(row, QStringLiteral("BCID"));
    Binding = Text(row, QStringLiteral("ZZID"));
    Format = Text(row, QStringLiteral("KBID"));
    Attachment = Text(row, QStringLiteral("EXT_ISBN"));
    PackageSize = Text(row, QStringLiteral("PackageSize"));
    PageCount = Text(row, QStringLiteral("PageCount"));
    Price = Number(row, QStringLiteral("PRICE"));
}

void TfrmBookOrderShow::ReadBookImport() {
    const Dataset& row = *DataSet;
    PicUrl = Text(row, QStringLiteral("image_Url"));
    PageUrl.clear();
    BookName = Text(row, QStringLiteral("BOOK_NAME"));
    BookID = Text(row, QStringLiteral("Book_ID"));
    Author = Text(row, QStringLiteral("AUTHOR"));
    Translator = Text(row, QStringLiteral("TRANSLATOR"));
    ISBN = Text(row, QStringLiteral("ISBN"));
    Publisher = Text(row, QStringLiteral("PUBLISH_COMPANY"));
    PublishDate = Text(row, QStringLiteral("PUBLISH_DATE"));
    Edition = Text(row, QStringLiteral("CODE_EDITION"));
    Binding = Text(row, QStringLiteral("CODE_BINDING"));
    Format = Text(row, QStringLiteral("CODE_FORMAT"));
    Attachment = Text(row, QStringLiteral("ATTACH"));
    PackageSize = Text(row, QStringLiteral("PACKAGESIZE"));
    // Read as an integer and turned into text, with null kept apart from 0: a null gives a blank,
    // a stored 0 gives "0".
    const Field* pages = row.FindField(QStringLiteral("PAGE_NUM"));
    PageCount = pages && !pages->IsNull() ? QString::number(pages->AsInteger()) : QString();
    Price = Number(row, QStringLiteral("PRICE"));
}

void TfrmBookOrderShow::ShowData() {
    lblFormTitle->setVisible(true);
    lblFormTitle->setText(QStringLiteral("图书详情"));
    QFont bold = lblFormTitle->font();
    bold.setBold(true);
    lblFormTitle->setFont(bold);
    const QPixmap close(AppResourcePath(QStringLiteral("Skin\\Main\\TabCloseDown.PNG")));
    if (!close.isNull())
        imgClose->setPixmap(close.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        imgClose->setText(QStringLiteral("×"));

    if (ShowType == TSHOWTYPE::BookOrder)
        lblDetail->hide();
    // With no dataset, an empty one or no current record the fields keep their earlier values,
    // which are empty at first, and the labels are still written.
    if (DataSet && !DataSet->IsEmpty() && DataSet->RecNo() > 0) {
        if (ShowType == TSHOWTYPE::BookOrder)
            ReadBookOrder();
        else
            ReadBookImport();
    }
    if (Attachment.isEmpty())
        Attachment = QStringLiteral("无");

    lblBookName->setText(BookName);
    SetItem(lblAuthor, QStringLiteral("作        者："), Author);
    SetItem(lblTranslator, QStringLiteral("译     者："), Translator);
    SetItem(lblISBN, QStringLiteral("I S B N："), ISBN);
    SetItem(lblPublisher, QStringLiteral("出  版  社："), Publisher, 2);
    SetItem(lblPublishDate, QStringLiteral("出版时间："), DisplayDate(PublishDate));
    SetItem(lblEdition, QStringLiteral("版     次："), Edition);
    SetItem(lblBinding, QStringLiteral("装        帧："), Binding);
    SetItem(lblFormat, QStringLiteral("开     本："), Format);
    SetItem(lblAttach, QStringLiteral("附 属 品："), Attachment);
    SetItem(lblPackageSize, QStringLiteral("包  册  数："), PackageSize);
    SetItem(lblPageCount, QStringLiteral("页        数："), PageCount);
    lblPrice->setText(DisplayMoney(Price));
}

// Used both for the download and for reading it back, so the two agree only while the handle stays
// the same. Two open popups have different handles and do not overwrite each other's cover.
QString TfrmBookOrderShow::PicFileName() const {
    return QStringLiteral("BookShow_%1").arg(Handle());
}

bool TfrmBookOrderShow::CanLoadPicture() const {
    return !BookID.trimmed().isEmpty() && TLoadDownBookPicThread::IsWebAddress(PicUrl);
}

void TfrmBookOrderShow::tmrGetBookPicTimer() {
    tmrGetBookPic.stop();
    if (!CanLoadPicture())
        return;
    // Pass values and the handle, not a pointer to the form, since the user can close the popup
    // while the download runs. Ownership of the thread object goes to ActiveThreadList.
    auto thread = std::make_unique<TLoadDownBookPicThread>();
    thread->PicUrls = PicUrl.trimmed();
    thread->PicNames = PicFileName();
    thread->FormHandle = Handle();
    ActiveThreadList.LaunchUnguarded(std::move(thread));
}

void TfrmBookOrderShow::RefreshBookPic() {
    const QString path =
        QDir(AppDataPath(QStringLiteral("HotInfo"))).filePath(PicFileName() + QStringLiteral(".jpg"));
    if (!QFile::exists(path))
        return;
    // Covers arrive as PNG or JPEG under one extension: the content decides the reader.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    // Leaving before FCover is set keeps the earlier cover, or none, when the file cannot be
    // decoded.
    if (image.isNull())
        return;
    // FCover keeps the full size; only the label gets the scaled copy. A 400 x 600 cover becomes
    // 133 x 200, and a smaller one is enlarged to fit.
    FCover = image;
    imgBook->setPixmap(QPixmap::fromImage(image).scaled(kCoverSize, kCoverSize, Qt::KeepAspectRatio,
                                                        Qt::SmoothTransformation));
}

qintptr TfrmBookOrderShow::WndProc(const TWindowMessage& AMessage) {
    // Pixmaps belong to the GUI thread, so the file is turned into a picture here rather than in
    // the download thread.
    if (AMessage.Msg == WM_BOOK_PICTURE_LOADED) {
        RefreshBookPic();
        return 0;
    }
    return TfrmNormalForm::WndProc(AMessage);
}

int BookShowTop(int ACursorScreenY, int ACursorClientY, int APanelTop, int APanelHeight) {
    // The test runs in client coordinates, the result is in screen ones. With the panel at 500 and
    // 40 high the limit is 568: a cursor at 308 gives exactly 568 and stays, one at 309 gives 569
    // and moves the popup up by 260.
    if (APanelTop + APanelHeight + 28 < ACursorClientY + TfrmBookOrderShow::kPanelHeight)
        return ACursorScreenY - TfrmBookOrderShow::kPanelHeight;
    return ACursorScreenY;
}

void PlaceBookOrderShow(TfrmBookOrderShow& APopup, QWidget* AOpener, QWidget* ABottomPanel,
                        const QPoint& ACursor) {
    const QPoint client = AOpener ? AOpener->mapFromGlobal(ACursor) : ACursor;
    int panelTop = AOpener ? AOpener->height() : 0;
    int panelHeight = 0;
    if (ABottomPanel && AOpener) {
        // mapTo needs AOpener to be an ancestor of the panel.
        panelTop = ABottomPanel->mapTo(AOpener, QPoint(0, 0)).y();
        panelHeight = ABottomPanel->height();
    }
    APopup.X = ACursor.x();
    APopup.Y = BookShowTop(ACursor.y(), client.y(), panelTop, panelHeight);
    // Cuts the spare title line: 310 - 25 = 285, which ends at the lower edge of pnlMain. Each
    // call cuts again, so place a popup once.
    APopup.setFixedSize(APopup.width(), APopup.height() - TfrmBookOrderShow::kTitleHeight);
    APopup.move(APopup.X, APopup.Y);
}

TfrmBookOrderShow* ShowBookOrderShow(QWidget* AOpener, QWidget* ABottomPanel, const Dataset* ADataSet,
                                     TSHOWTYPE AShowType) {
    auto* popup = RunFormCreate(new TfrmBookOrderShow(AOpener));
    frmBookOrderShow = popup;
    // Set after creation, which clears DataSet, and before show(), which leads to reading the row.
    // A null dataset is allowed: ShowData then skips the reading.
    popup->DataSet = ADataSet;
    popup->ShowType = AShowType;
    PlaceBookOrderShow(*popup, AOpener, ABottomPanel, QCursor::pos());
    popup->show();
    return popup;
}

} // namespace tessaro
