#pragma once

#include "received/fmReceivedForm.h"

#include <QPointer>
#include <QStringList>

class QCheckBox;
class QComboBox;

namespace tessaro {

/// "我收到的退货单": the returns clients sent, made into sales returns; with the handheld right they are
/// counted first, reviewed in the handheld forms and acknowledged from here.
class TfrmLoadTH : public TfrmReceivedForm {
public:
    TfrmLoadTH(QWidget* AOwner, const QVariant& AParam);

    void FormShow() override;
    void FormDestroy() override;
    void SetBtnImgByShow() override;
    void SetBtnEnable() override;
    void DoSearchData() override;
    void LoadDataByThread() override;
    int DoMatchData() override;

    /// The handheld right, read at show time.
    bool HasPDA() const { return FHasPDA; }
    int DoMatchDataByLoad();
    int DoMatchDataByPDALoad();
    int DoMatchDataByLocalInsert();
    void btnCreateRetTableClick();
    void cbbQuickFilterZDPropertiesChange();
    void GetClientSrc();
    void cxtvModyDataColumnpostscriptPropertiesButtonClick();
    void cxtvModyDataColumnUpdateErpClientTableNoPropertiesStartClick();

    /// The host that shows the issued acknowledgements (WM_APP+279); else the "HostHandle" property the
    /// return tab host sets.
    THandle HostHandle = 0;
    QLabel* cxlblRejectNo = nullptr;
    QLineEdit* cxedtRejectNo = nullptr;
    QCheckBox* cxchkExport = nullptr;
    QComboBox* cbbQuickFilter = nullptr;
    QLabel* cxlblClientSrc = nullptr;
    QComboBox* cbbClientSrc = nullptr;
    QStringList ClientSrcCodes;
    QPushButton* btnCreateRetTable = nullptr;

protected:
    bool CheckCreate(bool ACurrentOnly) override;
    void AfterLoad() override;
    void ExportClosed(int AResult, const QString& ACurrentId) override;
    void ApplyStatus(const QString& AReply) override;
    QString CreateHint() const override;
    int Download(Dataset& AMain, Dataset& ADetail, const QString& AReply) override;
    int MainCounter() const override;

private:
    void BuildColumns();
    int OpenReview(bool AInsert);
    /// Saves one column of the current return, keyed by reject_id.
    void SaveColumn(const QString& AField, const QString& AValue);
    bool FHasPDA = false;
};

extern QPointer<TfrmLoadTH> frmLoadTH;

} // namespace tessaro
