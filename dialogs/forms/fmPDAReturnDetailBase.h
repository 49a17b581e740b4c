#pragma once

#include "Dataset.h"
#include "UpTableXMLInfo.h"
#include "forms/fmBaseForm.h"
#include "grid/QVGrid.h"

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace tessaro {

/// Base of the acknowledgement details: the row the list passed, the acknowledgement's lines and its
/// four money totals, read from the platform on a worker when the form shows.
class TfrmPDAReturnDetailBase : public TfrmBaseForm {
public:
    explicit TfrmPDAReturnDetailBase(QWidget* AOwner = nullptr);
    ~TfrmPDAReturnDetailBase() override;

    // The list row: id, number, return number, partner's return number, date, partner, state, operator,
    // remark.
    QString AckId;
    QString AckNo;
    QString RejectNo;
    QString PartnerRejectNo;
    QString CreateTime;
    QString PartnerName;
    QString State;
    QString OperatorName;
    QString DetailMemo;

    QLabel* lblAckNo = nullptr;
    QLabel* lblRejectNo = nullptr;
    QLabel* lblPartnerRejectNo = nullptr;
    QLabel* lblCreateTime = nullptr;
    QLabel* lblPartnerName = nullptr;
    QLabel* lblState = nullptr;
    QLabel* lblOperator = nullptr;
    QLabel* lblMemo = nullptr;
    QLabel* lblTotalSy = nullptr;
    QLabel* lblErrorSy = nullptr;
    QLabel* lblLogisticsFee = nullptr;
    QLabel* lblOtherFee = nullptr;
    TQVGrid* cxgrdDetail = nullptr;
    QWidget* pnlButtons = nullptr;
    QPushButton* btnClose = nullptr;

    Dataset* DetailData() const { return FLines.get(); }
    const TReturnMoneyInfo& Money() const { return FMoney; }
    /// True while the lines are read.
    bool Loading() const { return FLoading; }

    void FormShow() override;

protected:
    using TDetailQuery = std::function<void(std::unique_ptr<Dataset>& ALines, TReturnMoneyInfo& AMoney,
                                            const QString& AAckId)>;
    /// The platform read of the lines; it runs on a worker, so it holds nothing of the form.
    virtual TDetailQuery DetailQuery() const = 0;
    virtual QString PartnerCaption() const = 0;
    virtual QString PartnerRejectNoCaption() const = 0;

private:
    void ShowHeader();
    void ShowLines();

    std::unique_ptr<Dataset> FLines;
    TReturnMoneyInfo FMoney;
    bool FLoading = false;
    bool FLoaded = false;
};

} // namespace tessaro
