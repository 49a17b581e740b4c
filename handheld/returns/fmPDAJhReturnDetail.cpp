/*
 * Gives the shared detail form its title and its query, which loads the lines and money of one
 * acknowledgement id and leaves both untouched when there is no access object.
 */
#include "returns/fmPDAJhReturnDetail.h"

#include "base/AccessManagerGlobals.h"
#include "handheld/PDAReturnAccessUtils.h"

namespace tessaro {

TfrmPDAJhReturnDetail::TfrmPDAJhReturnDetail(QWidget* AOwner) : TfrmPDAReturnDetailBase(AOwner) {
    setObjectName(QStringLiteral("frmPDAJhReturnDetail"));
    setWindowTitle(QStringLiteral("进货退货回告单明细"));
}

TfrmPDAReturnDetailBase::TDetailQuery TfrmPDAJhReturnDetail::DetailQuery() const {
    return [](std::unique_ptr<Dataset>& ALines, TReturnMoneyInfo& AMoney, const QString& AAckId) {
        if (PDAReturnAccess)
            PDAReturnAccess->DoGetReceiverRejectDetailInfo(ALines, AMoney, AAckId);
    };
}

} // namespace tessaro
