/*
 * Lists received statements page by page, reusing the sent list's form with its adding, sending
 * and printing buttons hidden. A search or a page button calls LoadPage, which lets DoSearchData
 * download the rows and swap them into the grid; the row count then goes to FPager, and ShowPager
 * copies its state to the label and buttons. Deleting shares the question and the row removal with
 * the base form but asks the platform instead of the local tables.
 */
#include "statements/fmLoadCheckAccount.h"

#include "MessageRows.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/fmMemo.h"
#include "database/uDBUtils_Dataset.h"
#include "statements/AccountColumns.h"
#include "statements/CheckUpAccountAccessUtils.h"
#include "statements/fmUpCheckAccountDetail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessaro {

QPointer<TfrmLoadCheckAccount> frmLoadCheckAccount;

namespace {

constexpr int kPageSize = 20;

} // namespace

TfrmLoadCheckAccount::TfrmLoadCheckAccount(QWidget* AOwner, const QVariant& AParam)
    : TfrmUpCheckAccount(AOwner, AParam) {
    setObjectName(QStringLiteral("frmLoadCheckAccount"));
    setWindowTitle(QStringLiteral("我收到的对帐单"));
    FPartnerNotFound = QStringLiteral("当前商家不存在！");
    // BindGrid in the base form reads this to choose the columns and the way details open.
    FGrid = TAccountGrid::Received;
    btnAdd->hide();
    btnSend->hide();
    btnPrint->hide();
    btnPriorPage = new QPushButton(QStringLiteral("上一页"), pnlButtons);
    btnPriorPage->setObjectName(QStringLiteral("btnPriorPage"));
    lblPageNo = new QLabel(QStringLiteral("0"), pnlButtons);
    lblPageNo->setObjectName(QStringLiteral("lblPageNo"));
    btnNextPage = new QPushButton(QStringLiteral("下一页"), pnlButtons);
    btnNextPage->setObjectName(QStringLiteral("btnNextPage"));
    for (QWidget* widget : {static_cast<QWidget*>(btnPriorPage), static_cast<QWidget*>(lblPageNo),
                            static_cast<QWidget*>(btnNextPage)})
        ButtonRow->addWidget(widget);
    // Both stay off until the first search has told the pager how many rows came.
    btnPriorPage->setEnabled(false);
    btnNextPage->setEnabled(false);
    connect(btnNextPage, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnNextPageClick"), [this] { btnNextPageClick(); }); });
    connect(btnPriorPage, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnPriorPageClick"), [this] { btnPriorPageClick(); }); });
}

void TfrmLoadCheckAccount::FormDestroy() {
    TfrmUpCheckAccount::FormDestroy();
    // Another instance may have registered itself meanwhile, so the pointer is cleared only when
    // it means this form.
    if (frmLoadCheckAccount == this)
        frmLoadCheckAccount = nullptr;
}

void TfrmLoadCheckAccount::FillPickData(Dataset& APickData) {
    std::unique_ptr<Dataset> companies;
    CheckUpAccountAccess->GetCompanyInfo(companies);
    for (companies->First(); !companies->Eof(); companies->Next()) {
        const QString type = companies->FieldByName(QStringLiteral("Company_Type")).AsString().trimmed();
        // Type "2" is shown as a customer; every other value, an empty one included, as a
        // supplier.
        APickData.AppendRecord(
            {companies->FieldByName(QStringLiteral("Company_ID")).AsString(),
             companies->FieldByName(QStringLiteral("Company_Name")).AsString(),
             type == QLatin1String("2") ? QStringLiteral("客户") : QStringLiteral("供应商")});
    }
}

void TfrmLoadCheckAccount::SearchData() {
    // The page is loaded before the pager hears of it, so a load that throws leaves the pager as
    // it was.
    FPager.FirstLoaded(LoadPage(1));
    ShowPager();
}

void TfrmLoadCheckAccount::DoSearchData(const QString& APageNo, const QString& APageSize) {
    // The download fills a separate dataset that starts with the list's layout. FMasterData is
    // replaced only afterwards, so an exception on the way leaves the old rows on screen.
    TDataSetPtr rows;
    CheckUpAccountAccess->GetReceivedListLayout(rows);
    const QString company = ClientID;
    const QString begin = cxdtBegin->text().trimmed();
    const QString end = cxdtEnd->text().trimmed();
    RunWaiting(QStringLiteral("下载对帐单"), [&] {
        CheckUpAccountAccess->GetAccountTotalByNet(*rows, company, begin, end, APageNo, APageSize);
    });
    // The grid holds a plain pointer to the dataset, so it lets go before the assignment releases
    // the old one; BindGrid then attaches the new one.
    cxgrdAccount->SetDataset(nullptr);
    FMasterData = std::move(rows);
    BindGrid();
    RowsChanged();
}

int TfrmLoadCheckAccount::LoadPage(int APage) {
    DoSearchData(TAccountPager::PageArgument(APage), QString::number(kPageSize));
    // DoSearchData has just replaced FMasterData, so this counts the rows of the new page alone.
    return FMasterData->RecordCount();
}

void TfrmLoadCheckAccount::ShowPager() {
    lblPageNo->setText(QString::number(FPager.Page()));
    btnPriorPage->setEnabled(FPager.PriorEnabled());
    btnNextPage->setEnabled(FPager.NextEnabled());
}

void TfrmLoadCheckAccount::btnNextPageClick() {
    FPager.NextLoaded(LoadPage(FPager.Page() + 1));
    ShowPager();
}

void TfrmLoadCheckAccount::btnPriorPageClick() {
    // From page 3 this loads page 2; on page 1 the lower bound loads page 1 again instead of page
    // 0. PriorLoaded follows the load, so the number moves only when the rows have come.
    LoadPage(std::max(1, FPager.Page() - 1));
    FPager.PriorLoaded();
    ShowPager();
}

// The requested type is dropped: the base form's double-click asks for 1, which would let a
// changed remark be saved. With 2 the base method skips that step.
void TfrmLoadCheckAccount::LookDetail(int) {
    TfrmUpCheckAccount::LookDetail(2);
}

void TfrmLoadCheckAccount::MemoClick(const QString& AAccountID) {
    PositionOn(AAccountID);
    // The box works on a local copy that is not written back, unlike in the base form. An empty or
    // blank remark opens no box.
    QString memo = FMasterData->FieldByName(QStringLiteral("Memo")).AsString();
    if (!memo.trimmed().isEmpty())
        ShowMemo(QStringLiteral("备注"), kAccountMemoLength, memo, true, this);
}

QStringList TfrmLoadCheckAccount::DeleteAccount() {
    // Empty both when nothing is ticked and when the user declines; AskDelete has dealt with the
    // messages.
    const QStringList ids = AskDelete();
    if (ids.isEmpty())
        return {};
    // Stays false unless the platform's answer sets it, so the rows are removed on an explicit yes
    // alone.
    bool accepted = false;
    const QString joined = ids.join(u',');
    RunWaiting(QStringLiteral("删除对帐单"),
               [&] { accepted = CheckUpAccountAccess->DeleteAccount(QStringLiteral("2"), joined); });
    // Rows the platform kept stay on the list: removing them would report a deletion that did not happen.
    if (!accepted) {
        ShowMsgEx(QStringLiteral("删除失败。"), itIcoExcl, this);
        return {};
    }
    DeletedRows(ids);
    return ids;
}

} // namespace tessaro
