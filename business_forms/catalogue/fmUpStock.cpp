/*
 * Lists the stock rows due for upload and sends them in batches from a worker. Load fills FStock
 * and keeps the matching FMark; the upload sends slices of that list, and each accepted batch
 * comes back as WM_STOCK_BATCH_SENT, on which WndProc removes its rows. The mark moves on only
 * when sending succeeded as a whole. FBusy keeps refreshing and uploading apart, because both work
 * on the same FStock.
 */
#include "catalogue/fmUpStock.h"

#include "WorkFuncFieldUtils.h"
#include "boxes/MsgBoxUtils.h"
#include "business/StockBussinessUtils.h"
#include "catalogue/UpStockRules.h"
#include "database/uDBUtils_Dataset.h"
#include "forms/FormGuard.h"
#include "partners/PartnerListRules.h"
#include "threads/FormJobThread.h"
#include "uMsgUtils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmUpStock> frmUpStock;

namespace {

/// The main window's progress display for the lifetime of the object, and the two buttons off.
class TProgressFrame {
public:
    // Only the refresh button is remembered for switching on again. Whether uploading is possible
    // depends on the rows left, so the click handlers set that button themselves afterwards.
    TProgressFrame(THandle ASelf, QPushButton* AUpload, QPushButton* ARefresh)
        : FSelf(ASelf), FRefresh(ARefresh) {
        SendToMainForm(WM_MAIN_PROGRESS_START, static_cast<qintptr>(FSelf));
        AUpload->setEnabled(false);
        ARefresh->setEnabled(false);
    }
    ~TProgressFrame() {
        SendToMainForm(WM_MAIN_PROGRESS_END, static_cast<qintptr>(FSelf));
        if (FRefresh)
            FRefresh->setEnabled(true);
    }
    // A copy would send the end message a second time from its own destructor.
    TProgressFrame(const TProgressFrame&) = delete;
    TProgressFrame& operator=(const TProgressFrame&) = delete;

private:
    THandle FSelf;
    // The button can be deleted with its form while an upload is running, so the destructor checks
    // this guarded pointer before touching it.
    QPointer<QPushButton> FRefresh;
};

} // namespace

TfrmUpStock::TfrmUpStock(QWidget* AOwner, const QVariant& AParam) : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmUpStock"));
    setWindowTitle(QStringLiteral("图书库存上传"));
    lblFormTitle->setText(QStringLiteral("图书库存上传"));
    pnlPage->hide();
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(6, 6, 6, 6);

    auto* top = new QHBoxLayout();
    edtBookName = new QLineEdit(pnlContent);
    edtBookName->setObjectName(QStringLiteral("edtBookName"));
    btnReset = new QPushButton(QStringLiteral("重置"), pnlContent);
    btnUpStock = new QPushButton(QStringLiteral("上传库存"), pnlContent);
    btnUpStock->setObjectName(QStringLiteral("btnUpStock"));
    FormUI().LoadSkinButtonFile(btnUpStock, QStringLiteral("Table/BaseInfo/UpStock.png"),
                                QStringLiteral("Table/BaseInfo/UpStockFocuse.png"));
    btnRefresh = new QPushButton(QStringLiteral("刷新"), pnlContent);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnClose = new QPushButton(QStringLiteral("关闭"), pnlContent);
    cbbPageSize = new QComboBox(pnlContent);
    for (int size : {20, 40, 60, 80, 100, 200, 500})
        cbbPageSize->addItem(QString::number(size));
    lblRecordCount = new QLabel(pnlContent);
    // These controls are created and laid out but not shown. Load still reads edtBookName, so that
    // box has to exist.
    for (QWidget* unused : {static_cast<QWidget*>(edtBookName), static_cast<QWidget*>(btnReset),
                            static_cast<QWidget*>(btnClose), static_cast<QWidget*>(cbbPageSize),
                            static_cast<QWidget*>(lblRecordCount)}) {
        top->addWidget(unused);
        unused->hide();
    }
    top->addWidget(btnUpStock);
    top->addWidget(btnRefresh);
    top->addStretch(1);
    layout->addLayout(top);

    cxgrdStock = new TQVGrid(pnlContent);
    cxgrdStock->setObjectName(QStringLiteral("cxgrdStock"));
    layout->addWidget(cxgrdStock, 1);
    // There is nothing to send until Load has brought rows, so the button starts off.
    btnUpStock->setEnabled(false);

    connect(btnUpStock, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnUpStockClick"), [this] { btnUpStockClick(); }); });
    connect(btnRefresh, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnRefreshClick"), [this] { btnRefreshClick(); }); });
}

TfrmUpStock::~TfrmUpStock() {
    // The grid is deleted with the base class, after FStock is already gone, so it must let go of
    // the dataset here.
    cxgrdStock->SetDataset(nullptr);
}

void TfrmUpStock::FormShow() {
    TfrmTableForm::FormShow();
    // Painted first, loaded after.
    QTimer::singleShot(100, this, [this] { RunGuarded(QStringLiteral("tmrLoadTimer"), [this] { Load(); }); });
}

void TfrmUpStock::FormDestroy() {
    TfrmTableForm::FormDestroy();
    if (frmUpStock == this)
        frmUpStock = nullptr;
}

void TfrmUpStock::RefreshForm() {
    // A reload during an upload would swap FStock for a new list, and the batch messages still to
    // come would then delete rows from the wrong one.
    if (!FBusy)
        Load();
}

void TfrmUpStock::Load() {
    TUpStockList list = TUpStockRules::Load(edtBookName->text());
    // The grid is detached before FStock is replaced, since the move destroys the dataset it was
    // showing.
    cxgrdStock->SetDataset(nullptr);
    FStock = std::move(list.Stock);
    FUpload = std::move(list.Upload);
    // The mark belongs to exactly this list and is therefore stored along with it.
    FMark = list.Mark;
    const TUpStock& f = *StockBussiness->UpStockFields;
    std::vector<TGridColumn> columns{TGridColumn::Text(f[3], QStringLiteral("ISBN"), 130),
                                     TGridColumn::Text(f[4], QStringLiteral("ISBN扩展码"), 90),
                                     TGridColumn::Text(f[7], QStringLiteral("图书名称"), 300),
                                     TGridColumn::Number(f[8], QStringLiteral("库存量"), 80)};
    // The selection column is kept hidden when the list carries one.
    const bool selection = FStock->FindField(f[2]) != nullptr;
    if (selection)
        columns.push_back(TGridColumn::Select(f[2]));
    cxgrdStock->SetDataset(FStock.get(), columns);
    if (selection)
        cxgrdStock->View()->setColumnHidden(cxgrdStock->Model().ColumnOfField(f[2]), true);
    cxgrdStock->SetFooterVisible(true);
    ShowFooter();
    btnUpStock->setEnabled(!FStock->IsEmpty());
    FLoaded = true;
}

void TfrmUpStock::ShowFooter() {
    const TUpStock& f = *StockBussiness->UpStockFields;
    cxgrdStock->SetFooterText(f[3], QStringLiteral("库存量合计："));
    // Before the first load there is no dataset, and the count is shown for 0 rows.
    cxgrdStock->SetFooterText(f[7], TUpStockRules::CountText(FStock ? FStock->RecordCount() : 0));
}

void TfrmUpStock::btnRefreshClick() {
    if (FBusy)
        return;
    FBusy = true;
    {
        TProgressFrame frame(Handle(), btnUpStock, btnRefresh);
        // Clears FBusy on leaving the block, also when Load throws. Being declared after the
        // frame, it runs first, so the form is idle again before the progress display ends.
        struct TIdle {
            bool& Busy;
            ~TIdle() { Busy = false; }
        } idle{FBusy};
        Load();
    }
    btnUpStock->setEnabled(FStock && !FStock->IsEmpty());
}

void TfrmUpStock::btnUpStockClick() {
    const TFormAction action(this, QStringLiteral("btnUpStockClick"));
    if (!action.Started())
        return;
    if (FBusy || !FStock || FStock->IsEmpty())
        return;
    FBusy = true;
    bool ok = false;
    // The count and the mark are copied now: the batches empty FStock as they are accepted, and
    // the members themselves vanish if the form is closed.
    const int count = FStock->RecordCount();
    const QString mark = FMark;
    // The tab may be closed while the worker runs; what the shop accepted still moves the mark.
    const QPointer<TfrmUpStock> alive(this);
    {
        TProgressFrame frame(Handle(), btnUpStock, btnRefresh);
        struct TIdle {
            QPointer<TfrmUpStock> Form;
            ~TIdle() {
                if (Form)
                    Form->FBusy = false;
            }
        } idle{alive};
        // The worker sends copies; the rows of each accepted batch leave the list here, on this thread.
        const std::vector<std::unique_ptr<Dataset>> batches = TUpStockRules::SliceBatches(*FStock);
        // The worker is given the handle rather than the form, so its callback does not touch an
        // object that may be gone.
        const THandle self = Handle();
        RunFormJob(QStringLiteral("UpStockData"), [&] {
            ok = TUpStockRules::SendBatches(batches, [self](int ARows) {
                SendWindowMessage(self, {WM_STOCK_BATCH_SENT, 0, ARows, {}, {}});
            });
        });
        // A failed run leaves the mark alone, although the rows of batches already accepted have
        // left the list. This step uses only the local copy and so comes before the check for a
        // living form.
        if (ok)
            TUpStockRules::AdvanceMark(mark);
        if (ok && alive)
            ShowMsgEx(TUpStockRules::SuccessText(count), itIcoOk, this, QStringLiteral("提示"));
    }
    // After a partial failure the remaining rows keep the button on for another try; after full
    // success the list is empty and it stays off.
    if (alive)
        btnUpStock->setEnabled(FStock && !FStock->IsEmpty());
}

qintptr TfrmUpStock::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_STOCK_BATCH_SENT) {
        // LParam carries the number of rows in the accepted batch. If 120 rows are listed and 50
        // are reported, 70 remain and the footer is redrawn with that count.
        if (FStock) {
            DeleteADODataSet(*FStock, static_cast<int>(AMessage.LParam));
            ShowFooter();
        }
        return 1;
    }
    return TfrmTableForm::WndProc(AMessage);
}

} // namespace tessaro
