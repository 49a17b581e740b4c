/*
 * Adapts the receiving review to returns whose client is chosen on the form. The constructor puts
 * a read-only edit and a button into the base form's client panel and hides the base label, which
 * still receives the header's client name and feeds the edit on show. A picked client is posted to
 * the header row at once.
 */
#include "returns/fmPDAInsertRejectDetail.h"

#include "returns/fmPDASelectClient.h"
#include "returns/freNoTableRecordMode.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessaro {

TfrmPDAInsertRejectDetail::TfrmPDAInsertRejectDetail(QWidget* AOwner) : TfrmPDAReceiveRejectDetail(AOwner) {
    setObjectName(QStringLiteral("frmPDAInsertRejectDetail"));
    edtClient = new QLineEdit(pnlClient);
    edtClient->setObjectName(QStringLiteral("edtClient"));
    edtClient->setReadOnly(true);
    btnSelectClient = new QPushButton(QStringLiteral("选择..."), pnlClient);
    btnSelectClient->setObjectName(QStringLiteral("btnSelectClient"));
    // The cast relies on the base constructor having given pnlClient a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(pnlClient->layout());
    row->addWidget(edtClient, 1);
    row->addWidget(btnSelectClient);
    lblClientName->hide();
    connect(btnSelectClient, &QPushButton::clicked, this, [this] { btnSelectClientClick(); });
}

void TfrmPDAInsertRejectDetail::FormShow() {
    // The base call comes first because it fills lblClientName, which is copied next.
    TfrmPDAReceiveRejectDetail::FormShow();
    edtClient->setText(lblClientName->text());
}

void TfrmPDAInsertRejectDetail::btnSelectClientClick() {
    if (!HeaderData || HeaderData->IsEmpty())
        return;
    auto picker = NewForm<TfrmPDASelectClient>(this);
    // 6 is the accepting result, as in the review form's own done(6).
    if (picker->exec() != 6)
        return;
    if (HeaderData->State() == DatasetState::Browse)
        HeaderData->Edit();
    HeaderData->FieldByName(QStringLiteral("CLIENT_ID")).SetAsString(picker->ClientId);
    HeaderData->FieldByName(QStringLiteral("CLIENT_NAME")).SetAsString(picker->ClientName);
    HeaderData->Post();
    edtClient->setText(picker->ClientName);
}

TfreRecordMode* TfrmPDAInsertRejectDetail::CreateFrame(std::unique_ptr<TReviewLine> ALine) {
    return new TfreNoTableRecordMode(LineArea(), *ReviewModel(), std::move(ALine), Handle(),
                                     [this] { ShowTotals(); });
}

int TfrmPDAInsertRejectDetail::FrameNumber(const TReviewLine& ALine, int) const {
    // Numbers a line by its item's position in the model, not by its index among the visible
    // frames.
    return ReviewModel()->PositionOf(ALine.ItemId);
}

} // namespace tessaro
