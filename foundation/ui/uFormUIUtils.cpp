/*
 * Loads skin pictures, styles and sizes table views, and gives dialogs a picture header with a
 * quit button, dragging and a rounded border. TFormUI turns a picture type into a path through one
 * table and keeps the visible columns of a grid fitted to its width; its FSizing flag separates
 * its own column changes from the user's. TCommonEvent creates the header labels and installs
 * itself as their event filter, so hovering, dragging, double clicks and quitting all pass through
 * its eventFilter. Both read pictures through the same helper, which logs a failure and returns a
 * null pixmap. The Tag property on widgets carries small pieces of state between these methods.
 */
#include "ui/uFormUIUtils.h"

#include "logs/uFunctionUitls_Log.h"
#include "settings/uAppPaths.h"
#include "text/uFunctionUitls_Text.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QTableView>
#include <QWindow>
#include <array>

namespace tessaro {
namespace {

// Folder is either empty or ends with a slash, and File has no extension, because ImgRelativePath
// simply joins the parts.
struct TImgFile {
    const char* Folder;
    const char* File;
};

// Indexed by the numeric value of TImgType, so the entries must stay in the order of that
// enumeration; one inserted in the wrong place shifts every later picture. The names are used
// literally as file names, so correcting a spelling changes the file that is looked for. The
// focused picture comes before the normal one in some pairs and after it in others, so it cannot
// be found by adding one to an index.
constexpr std::array<TImgFile, ImgTypeCount> ImgFiles = {{{"Main/", "client"},
                                                          {"Main/", "close"},
                                                          {"Main/", "MainTopTitle"},
                                                          {"Main/", "update"},
                                                          {"Main/", "XX"},
                                                          {"Main/", "SubmitRegist"},
                                                          {"Main/", "imgMin"},
                                                          {"Main/", "imgMax"},
                                                          {"Main/", "imgQuit"},
                                                          {"Main/", "imgSet"},
                                                          {"Main/", "Header"},
                                                          {"Main/", "MenuImgStretch"},
                                                          {"Main/", "MenuImgRetract"},
                                                          {"Main/", "SupplierInfo"},
                                                          {"Main/", "LoadOrder"},
                                                          {"Main/", "LoadRation"},
                                                          {"Main/", "LoadTH"},
                                                          {"Main/", "UpPX"},
                                                          {"Main/", "UpTH"},
                                                          {"Main/", "QuickOrder"},
                                                          {"Main/", "UpOrder"},
                                                          {"Main/", "BookInfo"},
                                                          {"Main/", "ClientInfo"},
                                                          {"Main/", "SetDatabase"},
                                                          {"Main/", "DatabaseHeader"},
                                                          {"Main/", "Pass"},
                                                          {"Main/", "PassFocus"},
                                                          {"Main/", "LoginHeader"},
                                                          {"Main/", "SetDatabaseFocus"},
                                                          {"Main/", "LoginTip"},
                                                          {"Main/", "DBCancelFocus"},
                                                          {"Main/", "DBOKFocus"},
                                                          {"Main/", "DBOK"},
                                                          {"Main/", "DBCancel"},
                                                          {"Main/", "btnCompleteFocus"},
                                                          {"Main/", "btnComplete"},
                                                          {"Match/", "AddBook"},
                                                          {"Match/", "AddBookFocuse"},
                                                          {"Match/", "AddBookMove"},
                                                          {"Match/", "BatchDeal"},
                                                          {"Match/", "BatchDealFocuse"},
                                                          {"Match/", "MatchLocExistBook"},
                                                          {"Match/", "MatchLocExistBookFocus"},
                                                          {"Match/", "match"},
                                                          {"Match/", "MatchFocuse"},
                                                          {"Match/", "MatchMove"},
                                                          {"Match/", "BatchMatch"},
                                                          {"Match/", "BatchMatchFocuse"},
                                                          {"Match/", "BatchMatchMove"},
                                                          {"Match/", "MatchBookNext"},
                                                          {"Match/", "MatchBookNextFocuse"},
                                                          {"Match/", "MatchClientNext"},
                                                          {"Match/", "MatchClientNextFocuse"},
                                                          {"Match/", "MatchPic"},
                                                          {"Match/", "MatchFactoryNext"},
                                                          {"Match/", "MatchFactoryNextFocuse"},
                                                          {"Public/", "Cancel"},
                                                          {"Public/", "CancelFocuse"},
                                                          {"Public/", "dir"},
                                                          {"Public/", "dirFocuse"},
                                                          {"Public/", "NavigationLong"},
                                                          {"Public/", "NavigationShort"},
                                                          {"Public/", "ok"},
                                                          {"Public/", "okfocuse"},
                                                          {"Public/", "OutExcel"},
                                                          {"Public/", "OutExcelFocuse"},
                                                          {"Public/", "OutExcelSmall"},
                                                          {"Public/", "OutExcelFocuseSmall"},
                                                          {"Public/", "Send"},
                                                          {"Public/", "SendFocuse"},
                                                          {"Public/", "Reply"},
                                                          {"Public/", "ReplyFocuse"},
                                                          {"Public/", "WriteMsgFocuse"},
                                                          {"Public/", "WriteMsg"},
                                                          {"Public/", "search"},
                                                          {"Public/", "SearchMuti"},
                                                          {"Public/", "SearchMutiFocuse"},
                                                          {"Public/", "SearchMutiMove"},
                                                          {"Public/", "Delete"},
                                                          {"Public/", "DeleteFocuse"},
                                                          {"Public/", "CreateRet"},
                                                          {"Public/", "CreateRetFocuse"},
                                                          {"Public/", "SelectDate"},
                                                          {"Public/", "SelectDateFocuse"},
                                                          {"Public/", "ImageErrorCount"},
                                                          {"Public/", "ImageErrorCountFocuse"},
                                                          {"Table/Order/", "CreatePX"},
                                                          {"Table/Order/", "CreatePXFocuse"},
                                                          {"Table/Order/", "DeleteBook"},
                                                          {"Table/Order/", "DeleteBookFocuse"},
                                                          {"Table/Order/", "OrderBook"},
                                                          {"Table/Order/", "OrderBookFocuse"},
                                                          {"Table/Order/", "CreateSD"},
                                                          {"Table/Order/", "CreateSDFocuse"},
                                                          {"Table/PXTH/", "NoUp"},
                                                          {"Table/PXTH/", "NoUpFocuse"},
                                                          {"Table/PXTH/", "Up"},
                                                          {"Table/PXTH/", "UpFocuse"},
                                                          {"Table/BaseInfo/", "AllowUpSale"},
                                                          {"Table/BaseInfo/", "AllowUpSaleFocuse"},
                                                          {"Table/BaseInfo/", "BanUpSale"},
                                                          {"Table/BaseInfo/", "BanUpSaleFocuse"},
                                                          {"Table/BaseInfo/", "UpBook"},
                                                          {"Table/BaseInfo/", "UpBookFocuse"},
                                                          {"Table/BaseInfo/", "B2CSetBookType"},
                                                          {"Table/BaseInfo/", "B2CSetBookTypeFocuse"},
                                                          {"Table/BaseInfo/", "B2CUpBook"},
                                                          {"Table/BaseInfo/", "B2CUpBookFocuse"},
                                                          {"Table/JH/", "CreateJH"},
                                                          {"Table/JH/", "CreateJHFocuse"},
                                                          {"Table/TH/", "CreateXT"},
                                                          {"Table/TH/", "CreateXTFocuse"},
                                                          {"Icon/", "Ok"},
                                                          {"Icon/", "Question"},
                                                          {"Icon/", "Exclamation"},
                                                          {"", "UpdateLogo"},
                                                          {"Table/Account/", "AddAccountFocuse"},
                                                          {"Table/Account/", "AddAccountMove"},
                                                          {"Table/Account/", "AddAccount"},
                                                          {"Table/Account/", "SaveAccountFocese"},
                                                          {"Table/Account/", "SaveAccount"},
                                                          {"Table/Account/", "UpAccountFocuse"},
                                                          {"Table/Account/", "UpAccount"},
                                                          {"Table/Account/", "SaveAccountAndUpFocuse"},
                                                          {"Table/Account/", "SaveAccountAndUp"},
                                                          {"Table/Account/", "AddAcountKaiTongFocuse"},
                                                          {"Table/Account/", "AddAcountKaiTong"},
                                                          {"Table/Order/", "CreateTime"},
                                                          {"Table/Order/", "CreateTimedesc"},
                                                          {"Table/Order/", "PublistDate"},
                                                          {"Table/Order/", "PublistDatedesc"},
                                                          {"Table/Order/", "Price"},
                                                          {"Table/Order/", "Pricedesc"},
                                                          {"Table/Order/", "ErpBookCode"},
                                                          {"Table/Order/", "ErpBookCodedesc"},
                                                          {"Table/Order/", "CreateTimeF"},
                                                          {"Table/Order/", "CreateTimedescF"},
                                                          {"Table/Order/", "PublistDateF"},
                                                          {"Table/Order/", "PublistDatedescF"},
                                                          {"Table/Order/", "PriceF"},
                                                          {"Table/Order/", "PricedescF"},
                                                          {"Table/Order/", "ErpBookCodeF"},
                                                          {"Table/Order/", "ErpBookCodedescF"},
                                                          {"Table/Order/", "SetAlreadyLook"},
                                                          {"Table/Order/", "SetAlreadyLookFocuse"},
                                                          {"Table/Order/", "StoreTimeF"},
                                                          {"Table/Order/", "StoreTimedescF"},
                                                          {"Table/Order/", "StoreTime"},
                                                          {"Table/Order/", "StoreTimedesc"},
                                                          {"Table/Order/", "LookSelectBookFocuse"},
                                                          {"Table/Order/", "LookSelectBook"},
                                                          {"Table/Order/", "ShoppingCart"},
                                                          {"Table/Order/", "OrderSelectBookFocuse"},
                                                          {"Table/Order/", "OrderSelectBook"},
                                                          {"Table/Order/", "OrderBookFocuseZD"},
                                                          {"Table/Order/", "OrderBookZD"},
                                                          {"Table/Order/", "ReturnListZD"},
                                                          {"Table/Order/", "ReturnListFocuseZD"},
                                                          {"Table/Order/", "OrderNowFocuse"},
                                                          {"Table/Order/", "OrderNow"},
                                                          {"Table/Order/", "ReturnSelectOtherBook"},
                                                          {"Table/Order/", "ReturnSelectOtherBookFocuse"},
                                                          {"Table/Order/", "DeleteAllBook"},
                                                          {"Table/Order/", "DeleteAllBookFocuse"},
                                                          {"Table/Order/", "SelectZDBook"},
                                                          {"Table/Order/", "SelectZDBookFocuse"},
                                                          {"Table/Order/", "SendZDNowFocus"},
                                                          {"Table/Order/", "SendZDNow"},
                                                          {"Table/Order/", "AddZDBook"},
                                                          {"Table/Order/", "AddZDBookFocus"},
                                                          {"Table/Order/", "ZDSelBookFocus"},
                                                          {"Table/Order/", "ZDSelBook"},
                                                          {"Table/Order/", "LookZDSelBookFocus"},
                                                          {"Table/Order/", "LookZDSelBook"},
                                                          {"Table/Order/", "HasDis"},
                                                          {"Table/Order/", "HasDisFocuse"},
                                                          {"Table/Order/", "UpdateOrderAMount"},
                                                          {"Table/Order/", "UpdateOrderAMountFocuse"},
                                                          {"Table/Order/", "UpdateOk"},
                                                          {"Table/Order/", "UpdateOkFocuse"},
                                                          {"Table/Book/", "EditBkCancel"},
                                                          {"Table/Book/", "EditBkCancelFocus"},
                                                          {"Table/Book/", "EditBkOk"},
                                                          {"Table/Book/", "EditBkOkFocus"}}};

// Width assumed for one header picture when counting pieces, and the width of a piece whose
// picture could not be read. Pieces with a picture are placed by its real width.
constexpr int HeaderPieceWidth = 1270;
// Dynamic property set on a view once its resize handler is connected, so that IniGridUI connects
// it once however often it runs.
constexpr const char* kSizingHooked = "tessaroSizingHooked";

void logMissingPicture(const QString& ARoutine, const QString& AFileName, const QString& AReason) {
    CreateErrorLogInfo(nullptr, LogKey(ARoutine), ARoutine, QStringLiteral("加载图片"),
                       QStringLiteral("图片无法加载: ") + AFileName + u' ' + AReason, false);
}

/// Reads a picture; a null pixmap (logged) when the file is missing or cannot be decoded.
QPixmap readPicture(const QString& AFileName, const QString& ARoutine) {
    // A QImageReader is used because it can tell why reading failed; that text goes into the log
    // entry.
    QImageReader reader(AFileName);
    const QImage image = reader.read();
    if (image.isNull()) {
        logMissingPicture(ARoutine, AFileName, reader.errorString());
        return {};
    }
    return QPixmap::fromImage(image);
}

// Gives 0 for a null object, a missing property or a value that is not a number, so callers need
// no checks of their own.
int tagOf(const QObject* AObject) {
    return AObject ? AObject->property("Tag").toInt() : 0;
}

// Returns logical column numbers, which is what columnWidth and setColumnWidth expect, even if the
// user has moved columns. A view without a model gives an empty list.
QList<int> visibleColumns(const QTableView* AView) {
    QList<int> columns;
    if (!AView->model())
        return columns;
    for (int c = 0; c < AView->model()->columnCount(); ++c)
        if (!AView->isColumnHidden(c))
            columns.append(c);
    return columns;
}

// Draws one pixel inside the right and bottom edges: for a 100 by 20 cell at the origin the lines
// run at x 98 and y 18. With AAllEdges false the left and top are left out, so adjoining cells do
// not draw a double line.
void drawFrame(QPainter& APainter, const QRect& ARect, const QColor& AColor, bool AAllEdges) {
    APainter.save();
    APainter.setPen(QPen(AColor, 1));
    const QRect r = ARect.adjusted(0, 0, -1, -1);
    APainter.drawLine(r.topRight(), r.bottomRight());
    APainter.drawLine(r.bottomLeft(), r.bottomRight());
    if (AAllEdges) {
        APainter.drawLine(r.topLeft(), r.topRight());
        APainter.drawLine(r.topLeft(), r.bottomLeft());
    }
    APainter.restore();
}

} // namespace

// Builds the path relative to the skin root, e.g. "Main/" and "client" give
// "Skin/Main/client.png". A type beyond the table makes at() throw std::out_of_range.
QString ImgRelativePath(TImgType AType) {
    const auto& file = ImgFiles.at(static_cast<std::size_t>(AType));
    return QStringLiteral("Skin/") + QString::fromLatin1(file.Folder) + QString::fromLatin1(file.File) +
           QStringLiteral(".png");
}

// TColor holds red in its lowest byte, then green, then blue, the reverse of the usual RGB
// notation. So 0x663311 becomes red 17, green 51 and blue 102. Higher bits are ignored.
QColor WinColor(TColor AColor) {
    return QColor(static_cast<int>(AColor & 0xFF), static_cast<int>((AColor >> 8) & 0xFF),
                  static_cast<int>((AColor >> 16) & 0xFF));
}

// The owner's Tag chooses where pictures come from: 100 selects the resource path of
// SetUpTempFileName, anything else, including no owner, the application folder. It is read once
// here, so the Tag has to be set before construction.
TFormUI::TFormUI(const QWidget* AOwner)
    : ContentEvenStyle(Qt::white), SelectionStyle(WinColor(SelectionColor)),
      GroupStyle(WinColor(HeaderColor)), InactiveStyle(WinColor(InactiveColor)), BackgroundStyle(Qt::white),
      ContentOddStyle(WinColor(OddRowColor)),
      SkinRoot(tagOf(AOwner) == 100 ? AppResourcePath(SetUpTempFileName) : AppFolder()) {}

QString TFormUI::GetPicPath(TImgType AType) const {
    return SkinRoot + u'/' + ImgRelativePath(AType);
}

// Returns false for a null button or an unreadable picture. In the second case the old icon is
// removed as well, so the button does not keep showing a picture of another state. The icon size
// follows the picture; otherwise the button would scale it down to its default icon size.
bool TFormUI::LoadImg(QAbstractButton* AButton, TImgType AType) const {
    if (!AButton)
        return false;
    const QPixmap picture = readPicture(GetPicPath(AType), QStringLiteral("LoadImg"));
    AButton->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
    if (!picture.isNull())
        AButton->setIconSize(picture.size());
    return !picture.isNull();
}

bool TFormUI::LoadImgToImg(QLabel* AImage, TImgType AType) const {
    return LoadPictureFile(AImage, GetPicPath(AType), QStringLiteral("LoadImgToImg"));
}

// Takes a complete file path, so it also serves pictures outside the skin table, such as those of
// the quit button. A failed read clears whatever the label showed before and returns false.
bool LoadPictureFile(QLabel* AImage, const QString& AFileName, const QString& ARoutine) {
    if (!AImage)
        return false;
    const QPixmap picture = readPicture(AFileName, ARoutine);
    AImage->setPixmap(picture);
    return !picture.isNull();
}

// Applies colours, fixed row height and header sizes, then fits the columns. It may be called
// repeatedly for the same view: the styling is simply set again, while the resize handler is
// connected the first time only.
void TFormUI::IniGridUI(QTableView* AView) {
    if (!AView)
        return;
    AView->setFrameShape(QFrame::NoFrame);
    AView->setShowGrid(false);
    AView->setAlternatingRowColors(true);
    QPalette palette = AView->palette();
    palette.setColor(QPalette::Base, ContentEvenStyle);
    palette.setColor(QPalette::AlternateBase, ContentOddStyle);
    palette.setColor(QPalette::Window, BackgroundStyle);
    // Selected rows have one colour while the window is active and another when it is not. The
    // text is set to black for both states, so that the style's own highlight text colour does not
    // appear on them.
    palette.setColor(QPalette::Active, QPalette::Highlight, SelectionStyle);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, InactiveStyle);
    palette.setColor(QPalette::Active, QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    AView->setPalette(palette);
    // Horizontal grid lines only.
    // The areas beside the cells (below the last row, the corner) take the header colour.
    // Whole rows are selected, so the current cell draws no focus frame of its own.
    AView->setStyleSheet(QStringLiteral("QTableView { outline: 0; }"
                                        "QTableView::item { border-bottom: 1px solid %1; }"
                                        "QHeaderView { background: %2; }"
                                        "QTableCornerButton::section { background: %2; border: none; }")
                             .arg(WinColor(GridLineColor).name(), WinColor(HeaderColor).name()));
    // Fixed mode stops the user from dragging row heights, so the rows keep DataRowHeight.
    AView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    AView->verticalHeader()->setDefaultSectionSize(DataRowHeight);
    AView->verticalHeader()->setMinimumSectionSize(DataRowHeight);
    AView->verticalHeader()->setVisible(true);
    // AvailableWidth subtracts this same IndicatorWidth; if the two differed, the columns would no
    // longer fit beside the row header.
    AView->verticalHeader()->setFixedWidth(IndicatorWidth);
    AView->horizontalHeader()->setFixedHeight(HeaderHeight);
    SetGridSize(AView);
    // A grid is set up again on every rebind: one handler per view, or each resize would spread
    // the widths as many times over.
    if (AView->property(kSizingHooked).toBool())
        return;
    AView->setProperty(kSizingHooked, true);
    // Redistributing widths emits sectionResized again for each column it changes. FSizing makes
    // the handler ignore those signals; without it, one drag would call the handler recursively.
    // The view is the context object, so the connection ends with the view, but the handler also
    // uses this TFormUI, which must therefore outlive the view.
    QObject::connect(AView->horizontalHeader(), &QHeaderView::sectionResized, AView,
                     [this, AView](int column, int, int) {
                         if (!FSizing)
                             GridCustomOnColumnSizeChanged(AView, column);
                     });
}

// Applies widths by logical column, starting at 0. FSizing is set meanwhile; otherwise setting one
// column would make the handler rescale the others, and the given widths would not survive.
void TFormUI::SetColumnWidths(QTableView* AView, const std::vector<int>& AWidths) {
    if (!AView)
        return;
    FSizing = true;
    for (std::size_t c = 0; c < AWidths.size(); ++c)
        AView->setColumnWidth(static_cast<int>(c), AWidths[c]);
    FSizing = false;
}

// Width left for data columns: the view without the row header and a 20 pixel reserve, and 20 less
// again for a view tagged 1001. With an indicator of 40, a 600 pixel view would leave 540, or 520
// with that tag.
int TFormUI::AvailableWidth(const QTableView* AView) const {
    return AView->width() - IndicatorWidth - 20 - (tagOf(AView) == 1001 ? 20 : 0);
}

// Scales the visible columns in proportion so that together they fill the available width. Widths
// of 100, 200 and 100 in 600 pixels become 150, 300 and 150. Fractions are cut off, so three equal
// columns in 500 pixels get 166 each and 2 pixels stay unused.
void TFormUI::SetGridSize(QTableView* AView) {
    if (!AView)
        return;
    const QList<int> columns = visibleColumns(AView);
    int total = 0;
    for (const int c : columns)
        total += AView->columnWidth(c);
    // Covers a view without a model and one with no visible column; the division below needs a
    // total above zero.
    if (total <= 0)
        return;
    const double available = AvailableWidth(AView);
    FSizing = true;
    // The total was taken before the loop, and each column reads its own old width before
    // replacing it, so earlier changes do not distort later shares.
    for (const int c : columns)
        AView->setColumnWidth(c, static_cast<int>(available * AView->columnWidth(c) / total));
    FSizing = false;
}

// Leaves the resized column as the user set it and shares the remaining width among the others in
// proportion. With three columns of 200 in 600 pixels, dragging one to 300 leaves 300 for the
// other two, whose total was 400, so each becomes 150.
void TFormUI::GridCustomOnColumnSizeChanged(QTableView* AView, int AColumn) {
    if (!AView)
        return;
    const QList<int> columns = visibleColumns(AView);
    int total = 0;
    for (const int c : columns)
        if (c != AColumn)
            total += AView->columnWidth(c);
    // With no other visible column there is nothing to share out, but the callback below still
    // runs.
    if (total > 0) {
        const double available = AvailableWidth(AView) - AView->columnWidth(AColumn);
        FSizing = true;
        for (const int c : columns)
            if (c != AColumn)
                AView->setColumnWidth(c, static_cast<int>(available * AView->columnWidth(c) / total));
        FSizing = false;
    }
    // Called when the widths are final, e.g. to read them. FSizing is already off, so a callback
    // that calls setColumnWidth directly triggers this handler again, whereas SetColumnWidths does
    // not.
    if (OnAfterColumnSizeChanged)
        OnAfterColumnSizeChanged(AView, AColumn);
}

// Draws only the right and bottom lines, as the neighbouring cell supplies the left one. The
// painter state is restored, so the caller's pen is unchanged.
void TFormUI::GridCustomDrawColumnHeader(QPainter& APainter, const QRect& ARect,
                                         const QString& ACaption) const {
    APainter.fillRect(ARect, WinColor(HeaderColor));
    drawFrame(APainter, ARect, WinColor(GridLineColor), false);
    APainter.save();
    APainter.setPen(Qt::black);
    APainter.drawText(ARect.adjusted(1, 1, -1, -1), Qt::AlignCenter, ACaption);
    APainter.restore();
}

// ARowNumber counts from 1. Zero or less means a cell without a number, which is just filled with
// the header colour. Odd numbers get the odd row colour and even ones the header colour, so 3 and
// 4 differ.
void TFormUI::GridCustomDrawIndicatorCell(QPainter& APainter, const QRect& ARect, int ARowNumber) const {
    const bool odd = ARowNumber > 0 && ARowNumber % 2 == 1;
    APainter.fillRect(ARect, WinColor(odd ? OddRowColor : HeaderColor));
    if (ARowNumber <= 0)
        return;
    APainter.save();
    APainter.setPen(Qt::black);
    APainter.drawText(ARect.adjusted(1, 1, -1, -1), Qt::AlignCenter, QString::number(ARowNumber));
    APainter.restore();
}

// Unlike the column header, a footer cell gets all four edges. The text is aligned right, with 3
// pixels kept free so that it does not touch the edge line.
void TFormUI::GridDrawFooterCell(QPainter& APainter, const QRect& ARect, const QString& AText) const {
    APainter.fillRect(ARect, QColor(241, 250, 254));
    drawFrame(APainter, ARect, WinColor(GridLineColor), true);
    APainter.save();
    APainter.setPen(Qt::black);
    APainter.drawText(ARect.adjusted(1, 1, -3, -1), Qt::AlignRight | Qt::AlignVCenter, AText);
    APainter.restore();
}

// Finds the smallest number of pieces that covers the screen width and adds one spare. For 1920
// pixels, two pieces give 2540, so the result is 3; for 1270 it is 2. Even a width of 0 gives 2.
int TCommonEvent::HeaderPieceCount(int AScreenWidth) {
    int n = 1;
    while (n * HeaderPieceWidth < AScreenWidth)
        ++n;
    return n + 1;
}

// Lays header pictures side by side across AOwner, enough for the whole screen so that a maximized
// form is covered without adding more. ADrag and AMax enable dragging and double-click maximizing
// when they are 1. The pieces are not shown explicitly, so the call belongs before the panel
// becomes visible.
void TCommonEvent::CreatHeader(QWidget* AOwner, const QString& AFileName, int ADrag, int AMax) {
    if (!AOwner)
        return;
    FDrag = ADrag;
    FMax = AMax;
    const QScreen* screen = AOwner->screen();
    const int count = HeaderPieceCount(screen ? screen->geometry().width() : HeaderPieceWidth);
    const QPixmap picture = readPicture(AFileName, QStringLiteral("CreatHeader"));
    int left = 0;
    for (int i = 0; i < count; ++i) {
        auto* piece = new QLabel(AOwner); // owned by the panel
        piece->setPixmap(picture);
        piece->setFocusPolicy(Qt::NoFocus);
        // Without a picture the pieces still get a size, so the header goes on receiving mouse
        // events and can be dragged.
        const QSize size = picture.isNull() ? QSize(HeaderPieceWidth, AOwner->height()) : picture.size();
        piece->setGeometry(left, 0, size.width(), size.height());
        left += size.width();
        // Without tracking, a label gets move events only while a button is held, and the quit
        // button would not return to its normal picture when the mouse passes over the header.
        piece->setMouseTracking(true);
        piece->installEventFilter(this);
        // Puts the piece beneath the other children of the panel, so that captions and buttons
        // there stay visible and clickable.
        piece->lower();
        FHeaderPieces.append(piece);
    }
    AOwner->setMouseTracking(true);
}

// Creates the quit picture in the top right corner. The position comes from the current width of
// AOwner, so the panel must already have its size. The picture has to be loaded before adjustSize,
// since the label's width depends on it.
void TCommonEvent::CreatButton(QWidget* AOwner, const QString& AFileName) {
    if (!AOwner)
        return;
    auto* image = new QLabel(AOwner); // owned by the panel
    LoadPictureFile(image, AFileName, QStringLiteral("CreatButton"));
    image->adjustSize();
    image->move(AOwner->width() - image->width(), 0);
    image->setMouseTracking(true);
    image->installEventFilter(this);
    image->raise();
    QuitImage = image;
}

// Cuts the form to a rounded shape and draws its border; meant to be called from the form's paint
// event with that event's painter. A minimized form is skipped.
void TCommonEvent::FormPaint(QWidget* AForm, QPainter& APainter) {
    if (!AForm || AForm->isMinimized())
        return;
    // Limits a maximized form to the usable height of the screen, so it does not cover a taskbar
    // at the top or bottom. Resizing causes another paint, but by then the height already matches
    // and nothing changes further.
    if (AForm->isMaximized() && AForm->screen())
        AForm->resize(AForm->width(), AForm->screen()->availableGeometry().height());
    QPainterPath outline;
    // The mask reaches one pixel beyond the form, while the border below is drawn one pixel
    // smaller. For a form 400 wide the right line falls on x 399, the last visible column, and is
    // not cut off.
    outline.addRoundedRect(QRectF(0, 0, AForm->width() + 1, AForm->height() + 1), 2.5, 2.5);
    AForm->setMask(QRegion(outline.toFillPolygon().toPolygon()));
    APainter.save();
    APainter.setPen(QPen(QColor(125, 153, 165), 1));
    APainter.setBrush(Qt::NoBrush);
    APainter.drawRoundedRect(QRectF(0, 0, AForm->width() - 1, AForm->height() - 1), 2.5, 2.5);
    APainter.restore();
}

void TCommonEvent::HeaderDblClick() {
    if (!OwnerForm)
        return;
    if (OwnerForm->isMaximized())
        OwnerForm->showNormal();
    else
        OwnerForm->showMaximized();
}

// Starts moving the form. A right click does nothing, and a maximized form stays where it is.
void TCommonEvent::HeaderMouseDown(QWidget*, const QPoint& AGlobalPos, Qt::MouseButton AButton) {
    if (!OwnerForm || AButton == Qt::RightButton || OwnerForm->isMaximized())
        return;
    // The window system moves the window when it can; otherwise the drag follows the mouse.
    if (OwnerForm->windowHandle() && OwnerForm->windowHandle()->startSystemMove())
        return;
    FDragging = true;
    // Keeps the distance from the form's corner to the mouse. Pressed at (500, 300) with the form
    // at (400, 280), the offset is (100, 20); a mouse at (520, 310) then puts the form at (420,
    // 290).
    FDragOffset = AGlobalPos - OwnerForm->frameGeometry().topLeft();
}

// Restores the normal quit picture once the mouse is over the header again. The Tag check means
// the file is read once per change and not on each mouse move.
void TCommonEvent::pTopMouseMove() {
    if (QuitImage && QuitImage->property("Tag").toInt() == 1) {
        LoadPictureFile(QuitImage, AppResourcePath(QStringLiteral("Skin/Main/imgQuitDialog.jpg")),
                        QStringLiteral("pTopMouseMove"));
        QuitImage->setProperty("Tag", 0);
    }
}

void TCommonEvent::imgQuitClick() {
    // Closes the dialog with result 7, which differs from both Accepted (1) and Rejected (0), so
    // code that called exec() can tell this way of closing apart.
    if (OwnerForm)
        OwnerForm->done(7);
}

// Shows the hover picture and sets Tag to 1, which tells pTopMouseMove that there is something to
// restore. Both quit pictures come from the application's resource path, not from the skin root of
// a TFormUI.
void TCommonEvent::imgQuitMouseMove() {
    if (!QuitImage)
        return;
    LoadPictureFile(QuitImage, AppResourcePath(QStringLiteral("Skin/Main/imgQuitDownDialog.jpg")),
                    QStringLiteral("imgQuitMouseMove"));
    QuitImage->setProperty("Tag", 1);
}

// Receives the events of the header pieces and the quit picture and tells them apart by isQuit.
// Events are passed on to the base class and not consumed, so the labels still handle them
// normally.
bool TCommonEvent::eventFilter(QObject* AWatched, QEvent* AEvent) {
    const bool isQuit = QuitImage && AWatched == QuitImage.data();
    const auto* mouse = dynamic_cast<QMouseEvent*>(AEvent);
    switch (AEvent->type()) {
    case QEvent::MouseMove:
        if (isQuit) {
            imgQuitMouseMove();
        } else {
            pTopMouseMove();
            // FDragging is set only when the window system did not take over the move, so this is
            // the fallback that follows the mouse.
            if (FDragging && OwnerForm && mouse)
                OwnerForm->move(mouse->globalPosition().toPoint() - FDragOffset);
        }
        break;
    case QEvent::MouseButtonPress:
        // The quit picture is left out, so pressing it does not start a drag.
        if (!isQuit && FDrag == 1 && mouse)
            HeaderMouseDown(static_cast<QWidget*>(AWatched), mouse->globalPosition().toPoint(),
                            mouse->button());
        break;
    case QEvent::MouseButtonRelease:
        // A release on any watched label ends the drag, whichever button it was. Quitting also
        // happens on release, and only for the left button.
        FDragging = false;
        if (isQuit && mouse && mouse->button() == Qt::LeftButton)
            imgQuitClick();
        break;
    case QEvent::MouseButtonDblClick:
        // The first click of a double click has already gone through press and release, so a
        // fallback drag it started is over before the form changes its size.
        if (!isQuit && FMax == 1)
            HeaderDblClick();
        break;
    default:
        break;
    }
    return QObject::eventFilter(AWatched, AEvent);
}

} // namespace tessaro
