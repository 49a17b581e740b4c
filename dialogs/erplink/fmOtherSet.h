#pragma once

#include "ErpLinkSettings.h"
#include "OtherSetRows.h"
#include "ui/fmOtherSetBase.h"

#include <QPointer>

class QGroupBox;
class QButtonGroup;

namespace tessaro {

/// The settings dialog "设置" with the ERP link: station, storage and operator under which documents are
/// created, the default purchase type, the handling of downloaded orders, the display rules of outgoing
/// allots and returns and the statement switch.
class TfrmOtherSet : public TfrmOtherSetBase {
public:
    explicit TfrmOtherSet(QWidget* AOwner = nullptr);

    void FormShow() override;
    void SetOrder() override;
    bool SaveParamSet() override;
    void SetBtnImgByShow() override;
    QString GetStorageInfo() override;

    /// Refuses to close while no station or operator is saved; otherwise closes with 7.
    void btnCloseClick();
    /// The window's system commands: close acts as the close picture, minimise minimises and reminds.
    enum class TSysCommand { Close, Minimize, Other };
    void WMSYSCommand(TSysCommand ACommand);

    void imgSelectStationClick();
    void imgSelectOpratorClick();
    void imgSelectStockClick();

    // 系统设置
    QLabel *cxlbl1, *cxlbl2, *cxlblOprator, *cxlblMust, *cxlbl3;
    QLineEdit *cxedtStationCode, *cxedtStationName, *cxedtStockCode, *cxedtStockName, *cxedtOpID,
        *cxedtOpName;
    QLabel *imgSelectStation, *imgSelectStock, *imgSelectOprator;
    QGroupBox *cxrgJHType, *cxrgOrderDealWay;
    QButtonGroup *cxrgJHTypeItems, *cxrgOrderDealWayItems;
    QLabel *imgLine, *imgline2;
    QCheckBox* cxchkNoMatch;
    // 发送接收
    QGroupBox *cxrpPX, *cxrpTH;
    QButtonGroup *cxrpPXItems, *cxrpTHItems;
    QCheckBox* cxchkAccount;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    /// The page's values as the record that is checked and stored.
    TErpLinkSettings FormErpLinkSettings() const;
    /// Opens the selection event over the rows; the chosen row's two fields, or none.
    QStringList Pick(TOtherSetPick APick, const QString& AFields, const QString& ACaptions,
                     const QString& ATitle);
    bool FClosingBySystem = false;
};

extern QPointer<TfrmOtherSet> frmOtherSet;

} // namespace tessaro
