#pragma once

#include "forms/fmCustomerLoadForm.h"

#include <QPointer>

namespace tessaro {

/// "PDA进货退货": the purchase returns the handhelds assembled, by state; creates ERP purchase returns
/// from them, alone from the detail or in a batch, and deletes them.
class TfrmPDAPurchaseTH : public TfrmCustomerLoadForm {
public:
    TfrmPDAPurchaseTH(QWidget* AOwner, const QVariant& AParam);

    void SetBtnEnable() override;
    void DoGetData(bool ALocalOnly, TTableSearchCondition& ACondition, const QString& AReply) override;
    /// The detail of the current return; 1 when it asks to create the return.
    int DoMatchData() override;
    bool CreateTable(const TRowFilter& AFilter, bool ACurrentOnly) override;
    bool DeleteTable() override;
    /// The remark of the current return, at most 200 characters.
    void EditMemo();

    /// The number of returns the last creation made.
    int CreatedCount = 0;
};

extern QPointer<TfrmPDAPurchaseTH> frmPDAPurchaseTH;

} // namespace tessaro
