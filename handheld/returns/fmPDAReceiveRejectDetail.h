#pragma once

#include "forms/fmPDARejectDetailBase.h"
#include "returns/PDARejectReviewModel.h"
#include "returns/freRecordMode.h"

#include <QList>
#include <QPointer>
#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tessaro {

/// "退货明细": the review of a client return counted on handhelds, one frame per line, with the
/// totals, saving and the request to create the ERP sales return.
class TfrmPDAReceiveRejectDetail : public TfrmPDARejectDetailBase {
public:
    explicit TfrmPDAReceiveRejectDetail(QWidget* AOwner = nullptr);
    ~TfrmPDAReceiveRejectDetail() override;

    QLabel* lblTableNo = nullptr;
    QLabel* lblRejectDate = nullptr;
    QLabel* lblClientName = nullptr;
    QLabel* lblOperator = nullptr;
    QDateEdit* dtReceivingTime = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblChecker = nullptr;
    QLabel* lblCheckTime = nullptr;
    QLabel* lblErpRejectNo = nullptr;
    QLineEdit* edtPostscript = nullptr;
    QLabel* lblTotalAmount = nullptr;
    QLabel* lblTotalSy = nullptr;
    QLabel* lblTotalMy = nullptr;
    QScrollArea* sbLines = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnCancel = nullptr;
    /// The header's client row: a label here, an edit with "选择..." in the insert form.
    QWidget* pnlClient = nullptr;

    /// The line frames in their order, hidden ones included.
    QList<TfreRecordMode*> Frames() const;
    /// The frames shown.
    QList<TfreRecordMode*> VisibleFrames() const;
    TPDARejectReviewModel* ReviewModel() const { return FModel.get(); }

    void FormShow() override;
    void FormClose() override;
    void btnSaveClick();
    void btnCreateClick();
    void btnCancelClick();
    /// Stores the chosen receiving date (empty stays empty).
    void dtReceivingTimeExit();
    void edtPostscriptExit();
    /// Shows the totals of the lines.
    void ShowTotals();
    /// Numbers the shown frames 1, 2, 3 ...
    void RenumberFrames();

protected:
    void AfterLoadData() override;
    qintptr WndProc(const TWindowMessage& AMessage) override;
    /// A frame for the line.
    virtual TfreRecordMode* CreateFrame(std::unique_ptr<TReviewLine> ALine);
    /// The number a new frame gets: its place among the frames.
    virtual int FrameNumber(const TReviewLine& ALine, int AIndex) const;
    /// Whether the line defaults are saved once the frames are built.
    virtual bool SavesDefaults() const { return true; }
    /// Whether the header's client is saved with the review.
    virtual bool SavesClient() const { return false; }
    void ShowHeader();
    void BuildFrames();
    QWidget* LineArea() const { return FArea; }

private:
    bool Save();

    std::unique_ptr<TPDARejectReviewModel> FModel;
    QWidget* FArea = nullptr;
    QVBoxLayout* FAreaLayout = nullptr;
    QList<QPointer<TfreRecordMode>> FFrames;
    bool FSaved = false;
};

} // namespace tessaro
