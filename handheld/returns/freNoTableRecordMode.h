#pragma once

#include "returns/freRecordMode.h"

namespace tessaro {

/// The line frame of a return recorded on a handheld: the returned quantity and the return discount
/// are typed too, the line can be deleted, and there is no book matching.
class TfreNoTableRecordMode : public TfreRecordMode {
public:
    TfreNoTableRecordMode(QWidget* AParent, TPDARejectReviewModel& AModel, std::unique_ptr<TReviewLine> ALine,
                          THandle AFormHandle, std::function<void()> AOnChange);

    QLineEdit* edtRejectAmount = nullptr;
    QLineEdit* edtRejectDiscount = nullptr;
    QPushButton* btnDelete = nullptr;

    void edtRejectAmountExit();
    void edtRejectDiscountExit();
    /// Asks "确定删除该本图书。"; a deleted line leaves the totals, its frame hides and the form renumbers.
    void btnDeleteClick();

protected:
    void ShowValues() override;
};

} // namespace tessaro
