#pragma once

#include "received/fmReceivedForm.h"

#include <QPointer>

namespace tessaro {

/// "我收到的进货单": the allots suppliers shipped, made into purchase receipts.
class TfrmLoadRation : public TfrmReceivedForm {
public:
    TfrmLoadRation(QWidget* AOwner, const QVariant& AParam);

    void FormShow() override;
    void FormDestroy() override;
    void SetBtnImgByShow() override;
    void SetBtnEnable() override;
    void LoadDataByThread() override;

    /// The arrival link of the current row: nothing without a Code.
    void cxtvModyDataColumnShippingInfoPropertiesStartClick();
    /// Ctrl+Alt+Shift+D shows or hides the two matching columns.
    bool cxtvModyDataKeyDown(int AKey, Qt::KeyboardModifiers AModifiers);
    bool MatchColumnsVisible() const { return FMatchColumns; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void ApplyStatus(const QString& AReply) override;
    QString CreateHint() const override;
    int Download(Dataset& AMain, Dataset& ADetail, const QString& AReply) override;
    int MainCounter() const override;

private:
    void BuildColumns();
    bool FMatchColumns = false;
};

extern QPointer<TfrmLoadRation> frmLoadRation;

} // namespace tessaro
