#pragma once

#include "returns/fmPDAReceiveRejectDetail.h"

namespace tessaro {

/// The review of a client return recorded on a handheld: the returned quantities and discounts are
/// typed too, lines can be deleted, and the ERP client is chosen here.
class TfrmPDAInsertRejectDetail : public TfrmPDAReceiveRejectDetail {
public:
    explicit TfrmPDAInsertRejectDetail(QWidget* AOwner = nullptr);

    QLineEdit* edtClient = nullptr;
    QPushButton* btnSelectClient = nullptr;

    void FormShow() override;
    /// Picks the ERP client and writes it into the header row.
    void btnSelectClientClick();

protected:
    TfreRecordMode* CreateFrame(std::unique_ptr<TReviewLine> ALine) override;
    int FrameNumber(const TReviewLine& ALine, int AIndex) const override;
    bool SavesDefaults() const override { return false; }
    bool SavesClient() const override { return true; }
};

} // namespace tessaro
