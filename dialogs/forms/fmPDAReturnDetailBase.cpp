/*
 * Shows one return acknowledgement as header labels, money totals and a grid of lines. FormShow
 * fills the labels at once, then runs the query from DetailQuery as a form job that writes into a
 * shared answer. When the job is over, the answer moves into FLines and FMoney, and ShowLines
 * displays it. FLoading and FLoaded keep the query to a single run, while the labels are refreshed
 * at each FormShow.
 */
#include "forms/fmPDAReturnDetailBase.h"

#include "boxes/BoxLayout.h"
#include "forms/FormGuard.h"
#include "grid/CellColorDelegate.h"
#include "text/DisplayText.h"
#include "threads/FormJobThread.h"
#include "ui/LayoutBuilder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

TfrmPDAReturnDetailBase::TfrmPDAReturnDetailBase(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    resize(1040, 560);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(10, 4, 10, 4);
    TLabelGrid head(*body, frame.Body);
    const auto label = [&](const QString& AName) { return AddValueLabel(frame.Body, AName); };
    lblAckNo = label(QStringLiteral("lblAckNo"));
    lblRejectNo = label(QStringLiteral("lblRejectNo"));
    lblPartnerRejectNo = label(QStringLiteral("lblPartnerRejectNo"));
    lblCreateTime = label(QStringLiteral("lblCreateTime"));
    lblPartnerName = label(QStringLiteral("lblPartnerName"));
    lblState = label(QStringLiteral("lblState"));
    lblOperator = label(QStringLiteral("lblOperator"));
    lblMemo = label(QStringLiteral("lblMemo"));
    // The numbers are row and column, which gives two rows of four labels.
    head.Value(0, 0, lblAckNo);
    head.Value(0, 1, lblRejectNo);
    head.Value(0, 2, lblPartnerRejectNo);
    head.Value(0, 3, lblCreateTime);
    head.Value(1, 0, lblPartnerName);
    head.Value(1, 1, lblState);
    head.Value(1, 2, lblOperator);
    head.Value(1, 3, lblMemo);
    cxgrdDetail = new TQVGrid(frame.Body);
    cxgrdDetail->setObjectName(QStringLiteral("cxgrdDetail"));
    body->addWidget(cxgrdDetail, 1);
    auto* money = new QHBoxLayout();
    lblTotalSy = label(QStringLiteral("lblTotalSy"));
    lblErrorSy = label(QStringLiteral("lblErrorSy"));
    lblLogisticsFee = label(QStringLiteral("lblLogisticsFee"));
    lblOtherFee = label(QStringLiteral("lblOtherFee"));
    for (QLabel* l : {lblTotalSy, lblErrorSy, lblLogisticsFee, lblOtherFee})
        money->addWidget(l);
    money->addStretch(1);
    body->addLayout(money);
    pnlButtons = new QWidget(this);
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    // The panel starts empty and takes its place at index 1 of the button row, so buttons added to
    // it later keep that position.
    frame.Buttons->insertWidget(1, pnlButtons);
    btnClose = AddBoxButton(*this, frame, QStringLiteral("关闭"), 7, QStringLiteral("btnClose"));
}

// FLines is destroyed before the QWidget base deletes the grid, so the grid must let go of it
// first.
TfrmPDAReturnDetailBase::~TfrmPDAReturnDetailBase() {
    cxgrdDetail->SetDataset(nullptr);
}

void TfrmPDAReturnDetailBase::FormShow() {
    TfrmBaseForm::FormShow();
    // Comes before the load, so the labels are filled while the job is still running.
    ShowHeader();
    // FLoading covers a show that arrives during the job, FLoaded any later one.
    if (FLoaded || FLoading)
        return;
    FLoading = true;
    struct TAnswer {
        std::unique_ptr<Dataset> Lines;
        TReturnMoneyInfo Money;
    };
    // Shared ownership keeps the answer alive for both the job and this method.
    auto answer = std::make_shared<TAnswer>();
    setCursor(Qt::WaitCursor);
    // DetailQuery() and AckId are read here, before the job starts. The inner lambda captures only
    // copies and not the form, so the job does not touch its members. An empty query leaves the
    // lines null and the money at its defaults.
    RunGuarded(QStringLiteral("LoadDetail"), [answer, query = DetailQuery(), id = AckId, this] {
        RunFormJob(windowTitle(), [answer, query, id] {
            if (query)
                query(answer->Lines, answer->Money, id);
        });
    });
    FLoading = false;
    // Also set when the guard ended a failed load, so the next show does not query again.
    FLoaded = true;
    unsetCursor();
    // The assignment below destroys the old lines, so the grid is detached before it.
    cxgrdDetail->SetDataset(nullptr);
    FLines = std::move(answer->Lines);
    FMoney = answer->Money;
    ShowLines();
}

void TfrmPDAReturnDetailBase::ShowHeader() {
    lblFormTitle->setText(windowTitle());
    lblAckNo->setText(QStringLiteral("回告单号：") + AckNo);
    lblRejectNo->setText(QStringLiteral("退货单号：") + RejectNo);
    lblPartnerRejectNo->setText(PartnerRejectNoCaption() + QStringLiteral("：") + PartnerRejectNo);
    lblCreateTime->setText(QStringLiteral("回告日期：") + DisplayDate(CreateTime));
    lblPartnerName->setText(PartnerCaption() + QStringLiteral("：") + PartnerName);
    // Only 1, after trimming, shows as free of differences; every other state, an empty one
    // included, shows as having some.
    lblState->setText(QStringLiteral("差错状态：") +
                      (State.trimmed() == u"1" ? QStringLiteral("无差错") : QStringLiteral("有差错")));
    lblOperator->setText(QStringLiteral("操作员：") + OperatorName);
    lblMemo->setText(QStringLiteral("备注：") + DetailMemo);
    // Before the load this shows the default totals; on a later show it binds the loaded lines
    // again.
    ShowLines();
}

// The totals are set even without lines, and the grid is bound only once FLines exists. The
// columns for the difference count and the difference amount read the fields TempNum and Code, so
// a query has to deliver them under those names.
void TfrmPDAReturnDetailBase::ShowLines() {
    lblTotalSy->setText(QStringLiteral("总实洋：") + DisplayMoney(FMoney.totalSy));
    lblErrorSy->setText(QStringLiteral("差错实洋：") + DisplayMoney(FMoney.errorSy));
    lblLogisticsFee->setText(QStringLiteral("物流费用：") + DisplayMoney(FMoney.logisticsFee));
    lblOtherFee->setText(QStringLiteral("其它：") + DisplayMoney(FMoney.otherFee));
    if (!FLines)
        return;
    // The reply's discounts are read as percentages already.
    cxgrdDetail->SetDataset(
        FLines.get(),
        {TGridColumn::Text(QStringLiteral("isbn"), QStringLiteral("ISBN"), 120),
         TGridColumn::Text(QStringLiteral("rbookname"), QStringLiteral("书名"), 180),
         TGridColumn::Money(QStringLiteral("price"), QStringLiteral("定价"), 70),
         TGridColumn::Text(QStringLiteral("publishname"), QStringLiteral("出版社"), 120),
         TGridColumn::Date(QStringLiteral("publishdate"), QStringLiteral("出版日期")),
         TGridColumn::Number(QStringLiteral("reject_amount"), QStringLiteral("退货数")),
         TGridColumn::Number(QStringLiteral("confirm_amount"), QStringLiteral("实收数")),
         TGridColumn::Number(QStringLiteral("discount"), QStringLiteral("退货折扣%"), 70),
         TGridColumn::Number(QStringLiteral("confirm_discount"), QStringLiteral("确认折扣%"), 70),
         TGridColumn::Number(QStringLiteral("TempNum"), QStringLiteral("差错数")),
         TGridColumn::Money(QStringLiteral("Code"), QStringLiteral("差错实洋"), 70),
         TGridColumn::Text(QStringLiteral("memo"), QStringLiteral("备注"), 160)});
}

} // namespace tessaro
