#pragma once

#include "received/fmReceivedForm.h"

#include <QPointer>

namespace tessaro {

/// "我收到的报订单": the orders clients sent, made into sales documents or order receipts, or reported
/// as distributed.
class TfrmLoadOrder : public TfrmReceivedForm {
public:
    TfrmLoadOrder(QWidget* AOwner, const QVariant& AParam);

    void FormDestroy() override;
    void SetBtnImgByShow() override;
    void LoadDataByThread() override;
    int DoMatchData() override;
    void RefreshData() override;
    QString OrderTypeText() const override;

    /// Reports the ticked orders as distributed, after asking.
    void btnHasDisClick();
    /// Reports the orders (a comma list) as distributed; they leave the list once the platform agrees.
    void SetHasDis(const QString& AIds);

    QPushButton* btnHasDis = nullptr;

protected:
    void AfterLoad() override;
    void ApplyStatus(const QString& AReply) override;
    QString CreateHint() const override;
    int Download(Dataset& AMain, Dataset& ADetail, const QString& AReply) override;
    int MainCounter() const override;

private:
    /// The create picture follows the order type (sales or order-receipt documents).
    void LoadCreatePicture();
};

extern QPointer<TfrmLoadOrder> frmLoadOrder;

} // namespace tessaro
