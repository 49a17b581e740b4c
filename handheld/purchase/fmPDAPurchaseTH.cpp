/*
 * Lists the purchase returns assembled on the handhelds and turns them into local purchase
 * returns, one at a time or in a batch. DoGetData fills ListData, which the grid, the detail box,
 * creation, deletion and the remark all share, so most actions depend on its current record or its
 * ticks. Pending edits are posted before those are read. Creation narrows ListData with a filter
 * for the time of the work, drops returns with bad prices, counts what was committed and then
 * reloads the list. Database work on lists, creation and deletion goes through RunWorker.
 */
#include "purchase/fmPDAPurchaseTH.h"

#include "TickedRows.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/fmMemo.h"
#include "boxes/fmSpecialShowModal.h"
#include "business/BaseInfoUtils.h"
#include "business/CreateTableUtils.h"
#include "database/uDBUtils.h"
#include "database/uDBUtils_Dataset.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "handheld/PDAPurchaseReturns.h"
#include "packages/fmPDAPackageManage.h"
#include "purchase/fmPDAPurchaseTHDetail.h"
#include "purchase/fmShowBoxByRadio.h"
#include "received/THAccessUtils.h"
#include "uMsgUtils.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>

namespace tessaro {

QPointer<TfrmPDAPurchaseTH> frmPDAPurchaseTH;

namespace {

const QString kId = QStringLiteral("reject_id");

// Ends an edit still open on the current row, such as a tick just made, so that the code that
// follows reads the row's posted values. Post is skipped in browse state, where there is nothing
// to post.
void PostPending(Dataset& ARows) {
    if (ARows.State() != DatasetState::Browse)
        ARows.Post();
}

} // namespace

TfrmPDAPurchaseTH::TfrmPDAPurchaseTH(QWidget* AOwner, const QVariant& AParam)
    : TfrmCustomerLoadForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmPDAPurchaseTH"));
    setWindowTitle(QStringLiteral("PDA进货退货"));
    MainTable = DataTable->GetKX_Send_Reject();
    ItemTable = DataTable->GetKX_Send_Reject_Item();
    IdField = kId;
    SetRefreshMsg(static_cast<int>(WM_REFRESH_DATA));
    cxlbl1->setText(QStringLiteral("ERP单号"));
    cxlblPartner->setText(QStringLiteral("供应商名称"));
    rbNew->setText(QStringLiteral("未生成的进货退货单"));
    rbDeleted->setText(QStringLiteral("已删除的进货退货单"));
    rbCreated->setText(QStringLiteral("已生成的进货退货单"));
    CountCaption = QStringLiteral("笔进货退货单，其中可生成");
    btnCreateBatch->setText(QStringLiteral("生成本地进货退货单"));
    // The handhelds write these returns straight into the local tables: nothing to download or export.
    btnLoad->hide();
    btnOut->hide();
    Columns = {TGridColumn::Select(QStringLiteral("IsSelect")),
               TGridColumn::Date(QStringLiteral("create_time"), QStringLiteral("录单日期"), 100),
               TGridColumn::Text(QStringLiteral("reject_no"), QStringLiteral("Kelmar单号"), 130),
               TGridColumn::Text(QStringLiteral("erp_reject_no"), QStringLiteral("ERP单号"), 110),
               TGridColumn::Text(QStringLiteral("erp_supplier_name"), QStringLiteral("供应商"), 180),
               TGridColumn::Number(QStringLiteral("book_amount"), QStringLiteral("总数量"), 70),
               TGridColumn::Number(QStringLiteral("TempNum"), QStringLiteral("总包数")),
               TGridColumn::Money(QStringLiteral("total_my"), QStringLiteral("总码洋")),
               TGridColumn::Money(QStringLiteral("total_sy"), QStringLiteral("总实洋")),
               TGridColumn::Link(QStringLiteral("memo"), QStringLiteral("备注"), 60),
               TGridColumn::Link(QStringLiteral("Code"), QString(), 50)};
    // Both link columns show a fixed caption instead of the field's value, so a row without a
    // remark still has something to click.
    SetColumnRule(
        QStringLiteral("memo"), [](const QModelIndex&) { return QStringLiteral("备注"); },
        [](const QModelIndex&) { return QColor(0x1a, 0x5f, 0xb4); });
    SetColumnRule(
        QStringLiteral("Code"), [](const QModelIndex&) { return QStringLiteral("详细"); },
        [](const QModelIndex&) { return QColor(0x1a, 0x5f, 0xb4); });
    connect(cxgrdModyData->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        if (!AIndex.isValid() || Busy())
            return;
        // Grid rows count from 0 and records from 1, so row 0 is record 1. The move comes first
        // because EditMemo and MatchData work on the current record.
        ListData->SetRecNo(AIndex.row() + 1);
        const int column = AIndex.column();
        // The column is looked up by field name, so reordering Columns does not break the links.
        if (column == cxgrdModyData->Model().ColumnOfField(QStringLiteral("memo")))
            RunGuarded(QStringLiteral("cxtvModyDataMemoPropertiesButtonClick"), [this] { EditMemo(); });
        else if (column == cxgrdModyData->Model().ColumnOfField(QStringLiteral("Code")))
            RunGuarded(QStringLiteral("MatchData"), [this] { MatchData(); });
    });
}

void TfrmPDAPurchaseTH::SetBtnEnable() {
    // The base goes first, so that the two rules below have the last word on their buttons.
    TfrmCustomerLoadForm::SetBtnEnable();
    btnCreateBatch->setEnabled(SearchType() != 1);
    // Only returns not yet created may go: a created one's packages are in an ERP document.
    btnDeleteOrder->setEnabled(SearchType() == 0);
}

void TfrmPDAPurchaseTH::DoGetData(bool ALocalOnly, TTableSearchCondition& ACondition, const QString& AReply) {
    TfrmCustomerLoadForm::DoGetData(ALocalOnly, ACondition, AReply);
    // A copy, so the work does not hold a reference to the caller's condition.
    const TTableSearchCondition condition = ACondition;
    RunWorker(QStringLiteral("加载PDA进货退货单"), [this, condition] {
        TDataSetPtr page, layout;
        if (THAccess)
            THAccess->GetTotalPDAPurchaseTH(page, layout, condition);
        // A failed or absent query gives an empty dataset instead of null, because the rest of the
        // form dereferences ListData without a check.
        ListData = page ? std::move(page) : std::make_unique<Dataset>();
        DetailData = layout ? std::move(layout) : std::make_unique<Dataset>();
    });
    ListData->First();
    if (!ListData->IsEmpty()) {
        cxgrdModyData->View()->selectRow(0);
        cxgrdModyData->View()->horizontalScrollBar()->setValue(0);
    }
}

int TfrmPDAPurchaseTH::DoMatchData() {
    TfrmCustomerLoadForm::DoMatchData();
    PostPending(*ListData);
    auto detail = NewForm<TfrmPDAPurchaseTHDetail>(this);
    // The detail gets a plain pointer to the list's own dataset, positioned on the current return.
    // Its changes to remark and totals therefore land in the list row directly, and ListData must
    // not be replaced while the box is open.
    detail->HeaderData = ListData.get();
    {
        const TDialogScope hold(*this);
        detail->exec();
    }
    return detail->CreateRequested ? 1 : 0;
}

bool TfrmPDAPurchaseTH::CreateTable(const TRowFilter& AFilter, bool ACurrentOnly) {
    TfrmCustomerLoadForm::CreateTable(AFilter, ACurrentOnly);
    const TDialogScope hold(*this);
    const THandle self = Handle();
    SendWindowMessage(MainFormHandle.load(), {WM_MAIN_PROGRESS_START, static_cast<qintptr>(self), 0, {}, {}});
    btnCreateBatch->setEnabled(false);
    // Restores the buttons and ends the progress display on every way out, be it a refusal, a
    // cancelled question or an exception. It is declared after hold and so runs before hold is
    // released.
    struct TEnd {
        TfrmPDAPurchaseTH* Form;
        THandle Self;
        ~TEnd() {
            Form->SetBtnEnable();
            SendWindowMessage(MainFormHandle.load(),
                              {WM_MAIN_PROGRESS_END, static_cast<qintptr>(Self), 0, {}, {}});
        }
    } end{this, self};
    const QString hint = TableMessage ? TableMessage->GetCreatePurchaseThMessage() : QString();
    PostPending(*ListData);
    QStringList ids;
    // The current return is taken whether or not it is ticked; the batch takes the ticked rows and
    // refuses to go on without one.
    if (ACurrentOnly) {
        if (!ListData->IsEmpty())
            ids << ListData->FieldByName(kId).AsString().trimmed();
    } else {
        ids = TickedIds(*ListData, kId);
        if (ids.isEmpty()) {
            ShowMsgEx(QStringLiteral("请选择已清点的退货单！"), itIcoExcl, this);
            return false;
        }
    }
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("\r\n  确认生成本地进货退货单？"), QString(), this,
                    itIcoQues))
        return false;
    CreatedCount = 0;
    // For a single return the filter compares ids and does not look at ticks, so other ticked rows
    // stay out of the creation.
    const TRowFilter filter = ACurrentOnly ? TRowFilter([ids](const Dataset& ARows) {
        return ids.contains(ARows.FieldByName(kId).AsString().trimmed(), Qt::CaseInsensitive);
    })
                                           : TickedFilter();
    QStringList refused;
    // The code after this call reads refused and CreatedCount, so it relies on RunWorker returning
    // only when the work is over.
    RunWorker(QStringLiteral("生成本地进货退货单"), [this, ids, filter, ACurrentOnly, &refused] {
        // Takes the filter off on each exit of the work, early returns included; otherwise the
        // list would stay narrowed to the returns being created. Filtering is switched off before
        // the condition is emptied.
        struct TFilterOff {
            Dataset& Rows;
            ~TFilterOff() {
                Rows.SetFiltered(false);
                Rows.SetFilter({});
            }
        } off{*ListData};
        ListData->SetFilter(filter);
        ListData->SetFiltered(true);
        if (ListData->IsEmpty() || ids.isEmpty() || !CreateTableWork)
            return;
        TDataSetPtr lines;
        // The id text and the flag belong together: one bare id with true, a quoted list with
        // false.
        if (THAccess)
            THAccess->GetDetailPDAPurchaseTH(lines, ACurrentOnly ? ids.first() : QuotedIdList(ids),
                                             ACurrentOnly);
        if (!lines)
            return;
        // A price the packer's handheld wrote negative or unreadable would reach the ERP document: those
        // returns stay as they are, the others are created.
        const QStringList bad = TPDAPurchaseReturns::ReturnsWithBadPrice(*lines);
        // The refused numbers are collected first, because the new filter hides exactly those
        // rows. With returns A, B and C and a bad price in B, refused gets B's number, the list
        // filter lets A and C through, and B's lines are deleted from the loaded set, so header
        // and lines still match. If all are bad, nothing is created and CreatedCount stays 0.
        if (!bad.isEmpty()) {
            for (ListData->First(); !ListData->Eof(); ListData->Next())
                if (bad.contains(ListData->FieldByName(kId).AsString().trimmed(), Qt::CaseInsensitive))
                    refused << ListData->FieldByName(QStringLiteral("reject_no")).AsString().trimmed();
            ListData->SetFilter([filter, bad](const Dataset& ARows) {
                return filter(ARows) &&
                       !bad.contains(ARows.FieldByName(kId).AsString().trimmed(), Qt::CaseInsensitive);
            });
            lines->DeleteWhere([bad](const Dataset& ALines) {
                return bad.contains(ALines.FieldByName(kId).AsString().trimmed(), Qt::CaseInsensitive);
            });
            if (ListData->IsEmpty())
                return;
        }
        // The ids come back as comma text, so 12,15 counts as 2; when the call returns false the
        // count stays 0.
        if (CreateTableWork->CreateTablePurchaseJH(*ListData, *lines, nullptr))
            // What the creator committed, not what was asked for: a return it refused is not counted.
            CreatedCount =
                static_cast<int>(CreateTableWork->PurchaseTHIDs().split(u',', Qt::SkipEmptyParts).size());
    });
    if (!refused.isEmpty())
        ShowMsgEx(QStringLiteral("以下进货退货单有定价为负数或不是数字的图书，未生成：\r\n%1")
                      .arg(refused.join(QStringLiteral("、"))),
                  itIcoExcl, this);
    // Also reached when each return was refused for its price; the user then sees that message
    // first and this one after it.
    if (CreatedCount < 1) {
        ShowMsgEx(QStringLiteral("没有正确单据可生成本地进货退货单！"), itIcoExcl, this);
        return false;
    }
    ShowSpecialMsg(QStringLiteral("成功生成 %1 笔进货退货单").arg(CreatedCount), hint, itIcoOk, 11, 9, 0, 0,
                   this);
    // An open package form is told to reload; the pointer is a QPointer and turns null by itself
    // once that form is gone.
    if (frmPDAPackageManage)
        SendMessageByFormName(QStringLiteral("frmPDAPackageManage"), WM_REFRESH_DATA, 0, QStringLiteral("0"));
    RefreshData();
    return true;
}

bool TfrmPDAPurchaseTH::DeleteTable() {
    if (!TfrmCustomerLoadForm::DeleteTable())
        return false;
    PostPending(*ListData);
    const QStringList ids = TickedIds(*ListData, kId);
    if (ids.isEmpty()) {
        ShowMsgEx(QStringLiteral("\r\n请选择要删除的退货单！"), itIcoExcl, this);
        return false;
    }
    const TDialogScope hold(*this);
    auto ask = NewForm<TfrmShowBoxByRadio>(this);
    if (ask->exec() != 6)
        return false;
    // The second choice of the box, index 1, is passed on as release; the first passes false.
    const bool release = ask->ItemIndex == 1;
    QStringList deleted;
    // The rows leave the list only once the change is committed.
    RunWorker(QStringLiteral("删除进货退货单"),
              [ids, release, &deleted] { deleted = TPDAPurchaseReturns::DeleteReturns(ids, release); });
    // Rows go by the ids that DeleteReturns gave back, so a ticked return missing from deleted
    // stays in the list.
    DeleteADODataSet(*ListData, kId, deleted);
    SetTableCount();
    return !deleted.isEmpty();
}

void TfrmPDAPurchaseTH::EditMemo() {
    if (ListData->IsEmpty())
        return;
    auto memo = NewForm<TfrmMemo>(this);
    memo->SetMemo(QStringLiteral("备注"), 200, ListData->FieldByName(QStringLiteral("memo")).AsString(),
                  false);
    const TDialogScope hold(*this);
    if (memo->exec() != 6)
        return;
    const QString text = memo->Text().left(200);
    // The stored remark is written first, so if that throws, the row keeps its old text and does
    // not show an unsaved one.
    TPDAPurchaseReturns::SaveMemo(ListData->FieldByName(kId).AsString(), text);
    ListData->Edit();
    ListData->FieldByName(QStringLiteral("memo")).SetAsString(text);
    ListData->Post();
}

} // namespace tessaro
