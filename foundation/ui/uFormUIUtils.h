#pragma once

#include "platform/uClientComUtils.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

class QAbstractButton;
class QLabel;
class QPainter;
class QPixmap;
class QTableView;
class QWidget;
class QDialog;

namespace tessaro {

/// Disables a button (any widget) while it lives and enables it again on every way out; AEnabledAfter,
/// when given, decides instead whether it comes back enabled.
class TDisabledWhile {
public:
    explicit TDisabledWhile(QWidget* AWidget, std::function<bool()> AEnabledAfter = {});
    ~TDisabledWhile();
    TDisabledWhile(const TDisabledWhile&) = delete;
    TDisabledWhile& operator=(const TDisabledWhile&) = delete;

private:
    QPointer<QWidget> FWidget;
    std::function<bool()> FEnabledAfter;
};

/// The skin pictures. Ordinals are part of the interface (message boxes take them as numbers).
enum TImgType : int {
    itMainClient,
    itMainClose,
    itMainTopTitle,
    itMainUpdate,
    itMainXX,
    itMainSubmitRegist,
    itMainMin,
    itMainMax,
    itMainQuit,
    itMainSet,
    itMainHeader,
    itMainMenuImgStretch,
    itMainMenuImgRetract,
    itMainMenuSupplierInfo,
    itMainMenuLoadOrder,
    itMainMenuLoadRation,
    itMainMenuLoadTH,
    itMainMenuUpPX,
    itMainMenuUpTH,
    itMainMenuQuickOrder,
    itMainMenuUpOrder,
    itMainMenuBookInfo,
    itMainMenuClientInfo,
    itMainSetDatabase,
    itMainDatabaseHeader,
    itMainPass,
    itMainPassFocus,
    itMainLoginHeader,
    itMainSetDatabaseFocus,
    itMainLoginTip,
    itMainDBCancelFocus,
    itMainDBOKFocus,
    itMainDBOK,
    itMainDBCancel,
    itBtnCompleteFocus,
    itBtnComplete,
    itMatchAddBook,
    itMatchAddBookFocuse,
    itMatchAddBookMove,
    itMatchBatchDeal,
    itMatchBatchDealFocuse,
    itMatchLocExistBook,
    itMatchLocExistBookFocus,
    itMatch,
    itMatchFocuse,
    itMatchMove,
    itMatchBatch,
    itMatchBatchFocuse,
    itMatchBatchMove,
    itMatchBookNext,
    itMatchBookNextFocuse,
    itMatchClientNext,
    itMatchClientNextFocuse,
    itMatchPic,
    itMatchFactoryNext,
    itMatchFactoryNextFocuse,
    itPubCancel,
    itPubCancelFocuse,
    itPubDir,
    itPubFocuse,
    itPubNavigationLong,
    itPubNavigationShort,
    itPubOK,
    itPubOKFocuse,
    itPubOutExcel,
    itPubOutExcelFocuse,
    itPubOutExcelSmall,
    itPubOutExcelFocuseSmall,
    itPubSend,
    itPubSendFocuse,
    itPubReply,
    itPubReplyFocuse,
    itPubWriteMsgFocuse,
    itPubWriteMsg,
    itPubSearch,
    itPubSearchMutil,
    itPubSearchMutilFocuse,
    itPubSearchMutilMove,
    itPubDelete,
    itPubDeleteFocuse,
    itCreateRet,
    itCreateRetFocuse,
    itPubSelectDate,
    itPubSelectDateFocuse,
    itPubImageErrorCount,
    itPubImageErrorCountFocuse,
    itOrderCreatePX,
    itOrderCreatePxFocuse,
    itOrderDeleteBook,
    itOrderDeleteBookFocuse,
    itOrderBook,
    itOrderBookFocuse,
    itOrderCreateSD,
    itOrderCreateSDFocuse,
    itPXTHNoUp,
    itPXTHNoUpFocuse,
    itPXTHUp,
    itPXTHUpFocuse,
    itBaseAllowUpSale,
    itBaseAllowUpSaleFocuse,
    itBaseBanUpSale,
    itBaseBanUpSaleFocuse,
    itBaseUpBook,
    itBaseUpBookFocuse,
    itBaseB2CSetBookType,
    itBaseB2CSetBookTypeFocuse,
    itBaseB2CUpBook,
    itBaseB2CUpBookFocuse,
    itJHCreateLocalJH,
    itJHCreateLocalJHFocuse,
    itTHCreateLocalXT,
    itTHCreateLocalXTFocuse,
    itIcoOk,
    itIcoQues,
    itIcoExcl,
    itUpdateLogo,
    itAddAccountFocuse,
    itAddAccountMove,
    itAddAccount,
    itSaveAccountFocese,
    itSaveAccount,
    itUpAccountFocuse,
    itUpAccount,
    itSaveAccountAndUpFocuse,
    itSaveAccountAndUp,
    itAddAcountKaiTongFocuse,
    itAddAcountKaiTong,
    itCreateTime,
    itCreateTimedesc,
    itPublistDate,
    itPublistDatedesc,
    itPrice,
    itPricedesc,
    itErpBookCode,
    itErpBookCodedesc,
    itCreateTimeF,
    itCreateTimedescF,
    itPublistDateF,
    itPublistDatedescF,
    itPriceF,
    itPricedescF,
    itErpBookCodeF,
    itErpBookCodedescF,
    itSetAlreadyLook,
    itSetAlreadyLookFocuse,
    itStoreTimeF,
    itStoreTimedescF,
    itStoreTime,
    itStoreTimedesc,
    itLookSelectBookFocuse,
    itLookSelectBook,
    itShoppingCart,
    itOrderSelectBookFocuse,
    itOrderSelectBook,
    itOrderBookFocuseZD,
    itOrderBookZD,
    itReturnListZD,
    itReturnListFocuseZD,
    itOrderNowFocuse,
    itOrderNow,
    itReturnSelectOtherBook,
    itReturnSelectOtherBookFocuse,
    itDeleteAllBook,
    itDeleteAllBookFocuse,
    itSelectZDBook,
    itSelectZDBookFocuse,
    itSendZDNowFocus,
    itSendZDNow,
    itAddZDBook,
    itAddZDBookFocus,
    itZDSelBookFocus,
    itZDSelBook,
    itLookZDSelBookFocus,
    itLookZDSelBook,
    itHasDis,
    itHasDisFocuse,
    itUpdateOrderAMount,
    itUpdateOrderAMountFocuse,
    itUpdateOk,
    itUpdateOkFocuse,
    itEditBkCancel,
    itEditBkCancelFocus,
    itEditBkOk,
    itEditBkOkFocus
};

inline constexpr int ImgTypeCount = 184;

/// The picture's path under the skin folder: "Skin/" + folder + file + ".png".
QString ImgRelativePath(TImgType AType);

/// A colour in the system's form (red in the low byte, blue in the third) as a Qt colour.
QColor WinColor(TColor AColor);

/// Colours and grid sizes shared by every form.
class TFormUIBase {
public:
    const TColor BlueColor = 0xF0C435;
    const TColor LightGrayColor = 0xEAEBE9; // RGB(233, 235, 234)
    const TColor BlueColor2 = 0xF0C435;
    const TColor LightYellowColor = 0xB3F3FF; // RGB(255, 243, 179)
    const TColor SelectionColor = 0xF9D693;   // RGB(147, 214, 249)
    const TColor OddRowColor = 0xF2F2F2;      // RGB(242, 242, 242)
    const TColor GridLineColor = 0xE4E4E4;    // RGB(228, 228, 228)
    const TColor InactiveColor = 0xFFFFFF;
    const int DataRowHeight = 28;
    const int IndicatorWidth = 30;
    const int HeaderHeight = 26;
    const TColor HeaderColor = 0xFFFFFF;
};

/// Picture loaders and the common grid look; every form holds one.
class TFormUI : public TFormUIBase {
public:
    /// Pictures come from the application folder, or from its set-up folder when the owner's "Tag"
    /// property is 100.
    explicit TFormUI(const QWidget* AOwner);

    const QColor ContentEvenStyle;
    const QColor SelectionStyle;
    const QColor GroupStyle;
    const QColor InactiveStyle;
    const QColor BackgroundStyle;
    const QColor ContentOddStyle;
    /// The folder that holds the skin folder "Skin".
    QString SkinRoot;
    /// Raised after the widths were spread anew following a user's column resize.
    std::function<void(QTableView*, int)> OnAfterColumnSizeChanged;

    QString GetPicPath(TImgType AType) const;
    /// Sets the button's icon (at the picture's size) to the picture; false, with an error-log entry
    /// naming the file, when it is missing or unreadable (the button keeps no picture).
    bool LoadImg(QAbstractButton* AButton, TImgType AType) const;
    /// The same for an image label.
    bool LoadImgToImg(QLabel* AImage, TImgType AType) const;
    /// Shows the button as its picture alone (no frame; the caption becomes its tool tip), and as AHover
    /// while the mouse pointer is over it. False, the button left as it was, when a picture is missing.
    /// Called again on the same button it changes the pictures and keeps the swapping.
    bool LoadSkinButton(QAbstractButton* AButton, TImgType ANormal, TImgType AHover) const;
    bool LoadSkinButton(QAbstractButton* AButton, TImgType APicture) const {
        return LoadSkinButton(AButton, APicture, APicture);
    }
    /// The same for pictures outside the enumeration, named under the skin folder ("Table/Order/A.png").
    bool LoadSkinButtonFile(QAbstractButton* AButton, const QString& ANormal, const QString& AHover) const;
    /// A picture file under the skin folder.
    QString GetSkinPath(const QString& ARelative) const;

    /// Applies the grid look and spreads the widths; resizes by the user spread the rest anew.
    void IniGridUI(QTableView* AView);
    /// Spreads the available width over the visible columns in proportion to their widths; nothing
    /// changes when their widths add up to 0. A view whose "Tag" property is 1001 keeps 20 pixels more.
    /// No column is made narrower than its floor: when the floors take more than the view has, the
    /// grid scrolls sideways instead of cutting its values.
    void SetGridSize(QTableView* AView);
    /// After the user gave the column a width: the other visible columns share the rest.
    void GridCustomOnColumnSizeChanged(QTableView* AView, int AColumn);
    /// Gives the first columns these widths without treating them as the user's resizes.
    void SetColumnWidths(QTableView* AView, const std::vector<int>& AWidths);
    /// The narrowest width of each column (by model column) that still shows its caption and values.
    static void SetColumnFloors(QTableView* AView, const std::vector<int>& AFloors);
    static int ColumnFloor(const QTableView* AView, int AColumn);

    void GridCustomDrawColumnHeader(QPainter& APainter, const QRect& ARect, const QString& ACaption) const;
    /// ARowNumber is 1-based; 0 draws the footer's indicator cell (white, no text).
    void GridCustomDrawIndicatorCell(QPainter& APainter, const QRect& ARect, int ARowNumber) const;
    void GridDrawFooterCell(QPainter& APainter, const QRect& ARect, const QString& AText) const;

private:
    int AvailableWidth(const QTableView* AView) const;
    /// Shares AAvailable over AColumns in proportion to their widths, keeping each at its floor at least.
    void Spread(QTableView* AView, const QList<int>& AColumns, double AAvailable);
    bool FSizing = false;
};

/// Reads a picture; a null pixmap, with an error-log entry naming the file, when it is missing or cannot
/// be decoded.
QPixmap ReadSkinPicture(const QString& AFileName, const QString& ARoutine);

/// Loads a picture file into an image label; false, with an error-log entry naming the file, when it
/// is missing or unreadable (the label is left without picture).
bool LoadPictureFile(QLabel* AImage, const QString& AFileName, const QString& ARoutine);

/// Serves a borderless form: a picture header to drag it by, a picture quit button and a rounded
/// outline.
class TCommonEvent : public QObject {
public:
    TCommonEvent() = default;

    QPointer<QDialog> OwnerForm;
    QPointer<QLabel> QuitImage;

    /// How many header pictures (1270 pixels wide) cover a screen of that width, plus one.
    static int HeaderPieceCount(int AScreenWidth);
    /// Fills the owner with header pictures side by side; ADrag 1 drags the form by them, AMax 1
    /// toggles maximised state on a double click.
    void CreatHeader(QWidget* AOwner, const QString& AFileName, int ADrag, int AMax);
    /// The quit picture at the owner's top right corner.
    void CreatButton(QWidget* AOwner, const QString& AFileName);
    /// Shapes the form to a rounded outline and draws it; call from the form's paint event.
    void FormPaint(QWidget* AForm, QPainter& APainter);

    void HeaderDblClick();
    void HeaderMouseDown(QWidget* APiece, const QPoint& AGlobalPos, Qt::MouseButton AButton);
    void pTopMouseMove();
    void imgQuitClick();
    void imgQuitMouseMove();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QList<QPointer<QWidget>> FHeaderPieces;
    int FDrag = 0;
    int FMax = 0;
    QPoint FDragOffset;
    bool FDragging = false;
};

} // namespace tessaro
