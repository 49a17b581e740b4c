#pragma once

#include "settings/OtherSettings.h"
#include "ui/uFormUIUtils.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QTabWidget;

namespace tessaro {

class Dataset;
class QVXmlDocument;
class TGetCompanySettingInfo;

/// Comma text of items as the store list uses it: items holding a space, comma or quote are quoted,
/// quotes doubled.
QString ToCommaText(const QStringList& AItems);
QStringList FromCommaText(const QString& AText);

/// Base of the settings dialog "设置": automatic tasks, login, sound, close and update options, the
/// page size of the outgoing-allot list, the stock region and automatic start. The derived dialog fills
/// the first page and overrides the four virtual operations, calling the inherited ones first.
class TfrmOtherSetBase : public QDialog {
public:
    using TShowMsgEvent = std::function<void(const QString& AMsg)>;
    using TShowSelectFormEvent = std::function<void(
        QString& ARetValue, Dataset* ASelectData, const QString& AFieldNameStr, const QString& AFieldTypeStr,
        const QString& AFieldCaptionStr, const QString& AFieldCaptionWidthStr, const QString& ACaption,
        const QString& ABtnOkCaption, bool AIsReturn, const QString& AReturnFieldNameStr, bool AShowButton)>;

    explicit TfrmOtherSetBase(QWidget* AOwner = nullptr);
    ~TfrmOtherSetBase() override;

    TShowMsgEvent OnShowMsg;
    TShowSelectFormEvent OnShowSelectForm;

    /// Fills every page from the parameter file, the settings table and the autostart entry.
    virtual void FormShow();
    virtual void SetOrder();
    /// Validates and saves every setting; false (nothing written, no global changed) when a check fails.
    /// Raises "设置失败!" after an error-log entry when saving fails.
    virtual bool SaveParamSet();
    virtual void SetBtnImgByShow();
    /// Sets the controls from the record (the stock region and the automatic start are shown apart).
    void ShowSettings(const TOtherSettings& ASettings);
    /// The record the controls hold; the stock region only when it is shown.
    TOtherSettings FormSettings() const;
    /// The ERP's stores as comma text of "id/name" items; none here.
    virtual QString GetStorageInfo();

    void ShowMsg(const QString& AMsg);
    void SaveStation(const QString& AStationCode, const QString& AStationName);
    /// Stores the value under the key followed by the login user name.
    void SaveValue(const QString& AKey, const QString& AValue, const QString& AFlag);
    void DoSaveValue(const QString& AKey, const QString& AValue, const QString& AFlag);
    void SetBtnFocuse(QLabel* AImage, int AFocused);
    /// Interval check of a ticked task: whole minutes from 1 to 120.
    bool CheckMinutes(const QString& ACaption, const QString& AText);

    void imgOKClick();
    void imgCloseClick();
    void btnOkClick();
    void btnCloseClick();
    void cxpgOtherSetChange(int AIndex);
    /// Checks the page size on leaving its edit; false (focus kept) when refused.
    bool cxEdtPXPageSizeExit();

    // Layout
    QWidget* pTop = nullptr;
    QLabel* cxlblFormTitle = nullptr;
    QWidget* cxGroupBox1 = nullptr;
    QTabWidget* cxpgOtherSet = nullptr;
    QWidget* cxgrpCloseBottom = nullptr;
    QWidget* pnlLine = nullptr;
    QLabel* imgOK = nullptr;
    QLabel* imgClose = nullptr;
    QWidget* cxtbsSysSet = nullptr;
    QWidget* cxtbUserLoadOrUpSet = nullptr;
    QWidget* cxtbshtShowSet = nullptr;
    QWidget* cxtbUser = nullptr;
    QWidget* cxtbsAutoSet = nullptr;

    // 发送接收
    QLabel *cxlblPXHeader, *cxlblPXJG, *cxlblPXScan;
    QCheckBox* cxchkUpPX;
    QComboBox* cbbUpPXTime;
    QLabel *cxlblTHHeader, *cxlblUpTHJG, *cxlblUPTHScan;
    QCheckBox* cxchkUpTH;
    QComboBox* cbbUpTHTime;
    QLabel *cxlblOrderHeader, *cxlblUpOrderJG, *cxlblUpOrderTime;
    QCheckBox* cxchkUpOrder;
    QComboBox* cbbUpOrderTime;
    QCheckBox* cxchkUpBook;
    QLabel *cxlblUpBookL, *cxlblUpBook;
    QLineEdit* cxedtUpBook;
    QLabel* cxlblDBRegion;
    QScrollArea* cxsclboxDBRegion;
    QWidget* FRegionBoxes;
    // 展示设置
    QLabel *cxlblPXPageSize1, *cxlblPXPageSize2, *cxLabel1;
    QLineEdit* cxEdtPXPageSize;
    QGroupBox* cxgrpbxStockShowSet;
    QLabel* img1;
    QButtonGroup* cxrdgrpStockShowSet;
    QLineEdit* cxtxtdtValue;
    QLabel *cxlblShowSet1, *cxlblShowSet2, *cxlblShowSet3;
    QGroupBox* cxgrpbxBookOrder;
    QLabel* img2;
    QButtonGroup* cxrdgrpBookOrder;
    // 操作习惯
    QCheckBox *cxchkAutoLogIn, *cxchkOutSouch, *cxchkNoShow, *cxchkMsgSound, *cxchkCompany,
        *cxchkLoadTableRemindMsg, *cxchkAutoUpdate;
    QGroupBox* cxgrpbxCloseSet;
    QButtonGroup* cxrgCloseSet;
    QLabel *cxlblMGUpdate, *cxlblScanUpdate;
    QLineEdit* cxedtAutoUpdateTime;
    // 后台设置
    QCheckBox *cxchkUpSaleData, *cxchkUpBookStock, *cxchkOrder, *cxchkRation, *cxchkTH, *cxchkLoadOrder,
        *cxchkLoadRation, *cxchkLoadTH, *cxchkAddBook;
    QLabel *cxlblUpSaleJG, *cxlblUpSaleScan, *cxlblMG, *cxlblScanStart, *cxlblOrder, *cxlblOrderScan,
        *cxlblRationJG, *cxlblRationScan, *cxlblTHJG, *cxlblTHScan, *cxlblLoadOrder, *cxlblLoadOrderScan,
        *cxlblLoadRation, *cxlblLoadRationScan, *cxlblLoadTH, *cxlblLoadTHScan;
    QLineEdit *cxedtUpSaleTime, *cxedtTimeCount, *cxedtOrderTime, *cxedtRationTime, *cxedtTHTime;
    QComboBox *cbbLoadOrderTime, *cbbLoadRationTime, *cbbLoadTHTime;

    /// The store check boxes of the stock region, in list order.
    QList<QCheckBox*> RegionBoxes() const;
    /// True when the page "后台设置" is shown.
    bool AutoSetPageVisible() const;

    /// The company's display settings on the platform: fetched on the first visit of their page (again
    /// after a failed fetch), sent by UpdateCompanySetting only when changed.
    void ShowCompanySetting();
    void cxrdgrpStockShowSetClick(int AIndex);
    void cxrdgrpBookOrderClick(int AIndex);
    void cxtxtdtValueExit();
    /// True when nothing had to be sent or the platform accepted the change.
    bool UpdateCompanySetting();
    bool SettingChanged() const { return FSettingChanged; }

protected:
    /// Stacks the visible blocks of the page "发送接收" from the top; a block's choice, when given,
    /// sits between its header and its task row.
    void StackUploadBlocks(QWidget* APXChoice = nullptr, QWidget* ATHChoice = nullptr, int ARegionGap = 2);
    void showEvent(QShowEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    struct TTaskPair {
        TTaskSetting TOtherSettings::*Member;
        QCheckBox* Box;
        QWidget* Interval;
    };
    std::vector<TTaskPair> TaskPairs() const;
    void BuildPages();
    void BuildShowSetPage();
    void ShowDBRegion();
    bool RegionShown() const;
    void ToggleAutoSetPage();
    static QString IntervalText(const QWidget* AInterval);
    static void SetIntervalText(QWidget* AInterval, const QString& AText);

    std::unique_ptr<TFormUI> FFormUI;
    QStringList FStorageList;
    std::unique_ptr<TCommonEvent> FCommonEvent;
    // Display settings of the platform.
    int FShowInvenType = 0;
    int FSortIndex = 0;
    QString FShowInvenTypeStr;
    QString FInvenShowLimit;
    QString FSortTypeStr;
    std::unique_ptr<TGetCompanySettingInfo> FCompanySetting;
    bool FSettingChanged = false;
};

} // namespace tessaro
