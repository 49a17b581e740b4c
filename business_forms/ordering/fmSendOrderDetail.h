/*
 * Declares the read-only view of one sent order, whose opener fills the public fields before
 * showing it and which keeps the loaded header and lines in datasets of its own.
 */
#pragma once

#include "Dataset.h"
#include "forms/fmTableForm.h"

#include <QPointer>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tessaro {

class TQVGrid;

/// One sent order, read-only, with its lines as the platform keeps them.
class TfrmSendOrderDetail : public TfrmTableForm {
public:
    TfrmSendOrderDetail(QWidget* AOwner, const QVariant& AParam);
    ~TfrmSendOrderDetail() override;

    QString OrderId;
    QString OrderNo;
    QString SupplierName;
    QString SupplierId;
    // Shown as it stands, whereas TotalMY and TotalSY pass through DisplayMoney on their way to
    // the labels.
    QString TotalAmount;
    QString TotalMY;
    QString TotalSY;
    QString Postscript;
    QString QQ;

    QLabel* lblSupplier = nullptr;
    QLabel* lblOrderNo = nullptr;
    QLabel* lblTotalAmount = nullptr;
    QLabel* lblTotalMY = nullptr;
    QLabel* lblTotalSY = nullptr;
    QPlainTextEdit* mmoPostscript = nullptr;
    // Stays null unless FormShow finds a QQ that is not blank.
    QLabel* imgQQ = nullptr;
    TQVGrid* cxgrdDetail = nullptr;
    QPushButton* btnReturn = nullptr;

    // The references point into datasets owned by the form and must not be kept beyond its life.
    Dataset& Header() const { return *FHeader; }
    Dataset& Lines() const { return *FLines; }

    void FormShow() override;
    void SetFormColor() override;

private:
    void LayNotPubPictures();

    // Filled by the constructor and reloaded in FormShow. The grid only refers to FLines, so the
    // destructor detaches it first.
    std::unique_ptr<Dataset> FHeader;
    std::unique_ptr<Dataset> FLines;
};

extern QPointer<TfrmSendOrderDetail> frmSendOrderDetail;

} // namespace tessaro
