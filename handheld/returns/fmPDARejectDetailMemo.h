#pragma once

#include "Dataset.h"
#include "forms/fmNormalForm.h"
#include "returns/PDAReturnRules.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// The remark dialog of a return line: not our book, damaged, over-returned and sample copies, price
/// and discount errors, other. It edits the line's code and value lists; "确定" rebuilds them.
class TfrmPDARejectDetailMemo : public TfrmNormalForm {
public:
    explicit TfrmPDARejectDetailMemo(QWidget* AOwner = nullptr);

    /// The line, positioned (its price and discount fill the error edits); not owned.
    Dataset* LineData = nullptr;
    /// The lists edited; not owned.
    pda::TMemoLists* Memo = nullptr;

    QCheckBox* chkNotOurBook = nullptr;
    QLineEdit* edtDamaged = nullptr;
    QLineEdit* edtOverReturn = nullptr;
    QLineEdit* edtSample = nullptr;
    QCheckBox* chkPriceError = nullptr;
    QLineEdit* edtRejectPrice = nullptr;
    QLineEdit* edtActualPrice = nullptr;
    QCheckBox* chkDiscountError = nullptr;
    QLineEdit* edtRejectDiscount = nullptr;
    QLineEdit* edtActualDiscount = nullptr;
    QLineEdit* edtOther = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void FormShow() override;
    void chkPriceErrorClick();
    void chkDiscountErrorClick();
    void btnOKClick();
};

} // namespace tessaro
