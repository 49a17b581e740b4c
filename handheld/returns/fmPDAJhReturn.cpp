/*
 * Feeds the shared return list form from DoQueryReceiveRejectInfo and opens the modal detail form
 * for a row.
 */
#include "returns/fmPDAJhReturn.h"

#include "base/AccessManagerGlobals.h"
#include "handheld/PDAReturnAccessUtils.h"
#include "returns/fmPDAJhReturnDetail.h"

namespace tessaro {

QPointer<TfrmPDAJhReturn> frmPDAJhReturn;

TfrmPDAJhReturn::TfrmPDAJhReturn(QWidget* AOwner, const QVariant& AParam)
    : TfrmPDAReturnTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmPDAJhReturn"));
    setWindowTitle(QStringLiteral("进货退货回告单"));
}

TfrmPDAReturnTableForm::TListQuery TfrmPDAJhReturn::ListQuery() const {
    return [](THGSearchCond& ACondition, std::unique_ptr<Dataset>& AList) {
        // Without an access object AList stays as the caller passed it.
        if (PDAReturnAccess)
            PDAReturnAccess->DoQueryReceiveRejectInfo(ACondition, AList);
    };
}

void TfrmPDAJhReturn::ShowDetail() {
    auto detail = NewForm<TfrmPDAJhReturnDetail>(this);
    // The row has to be passed before exec, which blocks until the detail form closes.
    PassRow(*detail);
    detail->exec();
}

} // namespace tessaro
