/*
 * Builds a searchable, paged list of documents and keeps its reloads apart from worker jobs that
 * use the same datasets. A search click, a state click, a page change or a show ends in
 * SearchData, which reads the panel into Fields and hands them to the derived form's DoGetData
 * before DoUpdateStatus. RunWorker takes the datasets off the grid, counts itself in FWorkers and
 * binds them again afterwards. While that count is above zero, reloads are parked in FDeferred and
 * closing is refused. The column setters only store their rules; BindGrid turns them into
 * delegates.
 */
#include "forms/fmCustomerUpForm.h"

#include "MessageRows.h"
#include "forms/FormGuard.h"
#include "logs/uFunctionUitls_Log.h"
#include "threads/FormJobThread.h"
#include "uMsgUtils.h"
#include "ui/LayoutBuilder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>
#include <tuple>

namespace tessaro {

// FDeferred receives the two actions it can run later for this form: a reload and the handling of
// a status reply.
TfrmCustomerUpForm::TfrmCustomerUpForm(QWidget* AOwner, const QVariant& AParam)
    : TfrmTableForm(AOwner, AParam), MainData(std::make_unique<Dataset>()),
      DetailData(std::make_unique<Dataset>()), SelectData(std::make_unique<Dataset>()),
      DetailData2(std::make_unique<Dataset>()),
      FDeferred([this] { SearchData(); }, [this](const QString& AReply) { RefreshTableStatus(AReply); }) {
    auto* content = new QVBoxLayout(pnlContent);
    content->setContentsMargins(8, 6, 8, 6);
    content->setSpacing(6);
    TSearchBar search(pnlContent, "pnlSearch");
    lblPartner = search.Caption(QStringLiteral("客户名称"));
    edtPartner = search.Edit("edtPartner", 140);
    search.Caption(QStringLiteral("日期"));
    std::tie(edtBeginDate, edtEndDate) = search.DateRange("edtBeginDate", "edtEndDate", 96);
    search.Caption(QStringLiteral("单据号"));
    edtTableNo = search.Edit("edtTableNo", 110);
    pnlSearchExtra = search.Panel();
    btnSearch = search.Button(QStringLiteral("查询"), "btnSearch");
    pnlSearch = search.Finish();
    content->addWidget(pnlSearch);

    auto* row = new QWidget(pnlContent);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rgSendState = new QWidget(row);
    rgSendState->setObjectName(QStringLiteral("rgSendState"));
    auto* states = new QHBoxLayout(rgSendState);
    states->setContentsMargins(0, 0, 0, 0);
    SendStateGroup = new QButtonGroup(rgSendState);
    rbUnsent = new QRadioButton(QStringLiteral("未发送的单据"), rgSendState);
    rbNotSend = new QRadioButton(QStringLiteral("不发送的单据"), rgSendState);
    rbSent = new QRadioButton(QStringLiteral("已发送的单据"), rgSendState);
    int index = 0;
    // The button ids follow this order and SendState passes the id straight into the query, so
    // reordering the list changes which documents each button asks for.
    for (QRadioButton* radio : {rbUnsent, rbNotSend, rbSent}) {
        SendStateGroup->addButton(radio, index++);
        states->addWidget(radio);
    }
    rbUnsent->setChecked(true);
    rowLayout->addWidget(rgSendState);
    rowLayout->addSpacing(12);
    chkAll = new QCheckBox(QStringLiteral("全选"), row);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    rowLayout->addWidget(chkAll);
    btnUp = new QPushButton(QStringLiteral("发送"), row);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnCancelUp = new QPushButton(QStringLiteral("取消发送"), row);
    btnCancelUp->setObjectName(QStringLiteral("btnCancelUp"));
    rowLayout->addWidget(btnUp);
    rowLayout->addWidget(btnCancelUp);
    rowLayout->addStretch(1);
    content->addWidget(row);

    cxgrdTotalData = new TQVGrid(pnlContent);
    cxgrdTotalData->setObjectName(QStringLiteral("cxgrdTotalData"));
    content->addWidget(cxgrdTotalData, 1);

    connect(btnSearch, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnSearchClick"), [this] { btnSearchClick(); }); });
    // idClicked follows a click and not setChecked, so SetSendState can move the choice without
    // starting a search.
    connect(SendStateGroup, &QButtonGroup::idClicked, this,
            [this](int) { RunGuarded(QStringLiteral("rgSendStateClick"), [this] { btnSearchClick(); }); });
    connect(chkAll, &QCheckBox::clicked, this, [this](bool AChecked) { CheckAll(AChecked); });
    // Goes to SearchData directly, because btnSearchClick would put the page back to 1.
    OnPageChange = [this](int APage) {
        Fields[4] = QString::number(APage);
        RunGuarded(QStringLiteral("PageChange"), [this] { SearchData(); });
    };
    Fields[4] = QStringLiteral("1");
}

// The grid is a child widget that the QWidget base deletes after the dataset members are gone, so
// it has to let go of them here.
TfrmCustomerUpForm::~TfrmCustomerUpForm() {
    cxgrdTotalData->SetDetail(nullptr, {}, QString(), QString());
    cxgrdTotalData->SetDataset(nullptr);
}

void TfrmCustomerUpForm::SetBtnImgByShow() {
    TfrmTableForm::SetBtnImgByShow();
    FormUI().LoadSkinButtonFile(btnSearch, QStringLiteral("Public/search.png"),
                                QStringLiteral("Public/SearchFocuse.png"));
    FormUI().LoadSkinButton(btnUp, itPXTHUp, itPXTHUpFocuse);
    FormUI().LoadSkinButton(btnCancelUp, itPXTHNoUp, itPXTHNoUpFocuse);
}

// The grid and its columns are set up before the search, so they are ready when its rows arrive.
void TfrmCustomerUpForm::FormShow() {
    TfrmTableForm::FormShow();
    SetBtnImgByShow();
    InitGrid();
    InitGridField();
    SearchData();
}

void TfrmCustomerUpForm::DoGetData(TQryUPFields&) {}

// Fills every condition slot except 4, the page, which belongs to the callers of SearchData.
void TfrmCustomerUpForm::DoSearchData() {
    if (!MainData)
        return;
    Fields[0] = edtPartner->text().trimmed();
    const QString begin = edtBeginDate->text().trimmed();
    // The begin date is cut to ten characters and gets a start of day, so 2024-03-05 becomes
    // 2024-03-05 00:00:00; the end date stays a bare date. An empty begin stays empty instead of
    // turning into a lone time.
    Fields[1] = begin.isEmpty() ? QString() : begin.left(10) + QStringLiteral(" 00:00:00");
    Fields[2] = edtEndDate->text().trimmed().left(10);
    Fields[3] = edtTableNo->text().trimmed();
    Fields.Number1 = SendState();
    Fields[5] = FPageSize;
}

void TfrmCustomerUpForm::SearchData() {
    // A worker owns the datasets now. The panel is read only when the parked reload runs, so it
    // takes the texts of that moment.
    if (Busy()) {
        FDeferred.DeferRefresh();
        return;
    }
    DoSearchData();
    DoGetData(Fields);
    const int page = std::max(1, Fields[4].toInt());
    const int size = FPageSize.toInt();
    const int rows = MainData->RecordCount();
    // The full total is not known, so it is estimated from the rows so far, plus one when the page
    // is full, to offer a next page. With size 20, page 3 with 20 rows gives 40 + 20 + 1 = 61, and
    // with 7 rows 47. A last page that is exactly full therefore offers one empty page more.
    if (size > 0)
        SetPageInfo(page, (page - 1) * size + rows + (rows >= size ? 1 : 0), size);
    DoUpdateStatus();
}

// New conditions may have fewer pages than the one on display, so a search starts at page 1.
void TfrmCustomerUpForm::btnSearchClick() {
    Fields[4] = QStringLiteral("1");
    SearchData();
}

// Ticks or clears the rows held in MainData and leaves the cursor on the first one. Without an
// IsSelect field, as before any rows are loaded, it does nothing.
void TfrmCustomerUpForm::CheckAll(bool AChecked) {
    if (!MainData->FindField(QStringLiteral("IsSelect")))
        return;
    const TControlsDisabledScope quiet(*MainData);
    for (MainData->First(); !MainData->Eof(); MainData->Next()) {
        MainData->Edit();
        MainData->FieldByName(QStringLiteral("IsSelect")).SetAsBoolean(AChecked);
        MainData->Post();
    }
    MainData->First();
}

// checkedId is -1 when no button is checked; that counts as 0, unsent.
int TfrmCustomerUpForm::SendState() const {
    return std::max(0, SendStateGroup->checkedId());
}

// A state without a button leaves the choice as it is.
void TfrmCustomerUpForm::SetSendState(int AState) {
    if (QAbstractButton* radio = SendStateGroup->button(AState))
        radio->setChecked(true);
}

// An empty size also reads as 0 in SearchData, which then skips the page calculation, and it goes
// into the query as an empty condition.
void TfrmCustomerUpForm::SetPageSize(const QString& APageSize) {
    FPageSize = APageSize.trimmed();
    pnlPage->setVisible(!FPageSize.isEmpty());
}

void TfrmCustomerUpForm::RunWorker(const QString& ACaption, const std::function<void()>& AJob) {
    // The same job twice at once would send twice; other jobs of the form may nest.
    const TFormAction action(this, ACaption);
    if (!action.Started())
        return;
    const TButtonsOff off(this);
    ++FWorkers;
    UnbindGrid();
    // The destructor lowers the count on a return and on a throw alike, so a failed job cannot
    // leave the form busy and impossible to close.
    struct TEnd {
        TfrmCustomerUpForm* Form;
        ~TEnd() { --Form->FWorkers; }
    } end{this};
    try {
        RunFormJob(ACaption, AJob);
    } catch (...) {
        // A failed job must not leave the list detached, so the grid is bound before the exception
        // travels on.
        BindGrid();
        throw;
    }
    BindGrid();
    // The count still includes this job, so 1 means the outermost one. The call is queued because
    // Busy() is true until this method has returned; a direct call would do nothing.
    if (FWorkers == 1)
        QMetaObject::invokeMethod(
            this, [this] { RunDeferred(); }, Qt::QueuedConnection);
}

// The datasets are bound first, because delegates are placed by the column index that the model
// then reports for a field. Rules for fields that are not among the columns are skipped.
void TfrmCustomerUpForm::BindGrid() {
    cxgrdTotalData->SetDataset(MainData.get(), MasterColumns);
    cxgrdTotalData->SetDetail(DetailData.get(), DetailColumns, MasterKey, DetailKey);
    const auto apply = [this](QTableView* AView, TDatasetTableModel& AModel, auto& ASpecs, bool AMaster) {
        if (!AView)
            return;
        for (auto& [field, spec] : ASpecs) {
            const int column = AModel.ColumnOfField(field);
            if (column < 0)
                continue;
            TCellColorDelegate::TRule color = spec.second;
            // A missing colour rule is replaced by one that returns an invalid colour, so the
            // delegate gets a callable rule in either case. The view is the parent because
            // setItemDelegateForColumn does not take ownership.
            auto* delegate = new TCellColorDelegate(
                color ? color : TCellColorDelegate::TRule([](const QModelIndex&) { return QColor(); }),
                AView);
            delegate->SetTextRule(spec.first);
            if (const auto picture = FPictureSpecs.find(field); AMaster && picture != FPictureSpecs.end())
                delegate->SetPictureRule(picture->second.first, picture->second.second);
            AView->setItemDelegateForColumn(column, delegate);
        }
    };
    apply(cxgrdTotalData->View(), cxgrdTotalData->Model(), FRuleSpecs, true);
    // The cast is unchecked: the detail view's model has to be a TDatasetTableModel.
    if (auto* detail = cxgrdTotalData->DetailView())
        apply(detail, *static_cast<TDatasetTableModel*>(detail->model()), FDetailRuleSpecs, false);
}

void TfrmCustomerUpForm::UnbindGrid() {
    cxgrdTotalData->SetDetail(nullptr, {}, QString(), QString());
    cxgrdTotalData->SetDataset(nullptr);
}

// Stores the rule for the next BindGrid; a second call for the same field replaces the first.
void TfrmCustomerUpForm::SetColumnRule(const QString& AField, TCellColorDelegate::TText AText,
                                       TCellColorDelegate::TRule AColor, bool ADetail) {
    (ADetail ? FDetailRuleSpecs : FRuleSpecs)[AField] = {std::move(AText), std::move(AColor)};
}

void TfrmCustomerUpForm::SetColumnPicture(const QString& AField, TCellColorDelegate::TPicture APicture,
                                          TCellColorDelegate::TClick AClick) {
    // BindGrid walks only the rule map, so a picture needs an entry there too. try_emplace adds an
    // empty one but keeps a rule that is already set.
    FRuleSpecs.try_emplace(AField);
    FPictureSpecs[AField] = {std::move(APicture), std::move(AClick)};
}

// An unknown field gives an invalid QVariant instead of a read at a negative index.
QVariant TfrmCustomerUpForm::MasterValue(int ARow, const QString& AField) const {
    const int field = MainData->FieldIndex(AField);
    return field < 0 ? QVariant() : MainData->ValueAt(ARow, field);
}

QVariant TfrmCustomerUpForm::DetailValue(int ARow, const QString& AField) const {
    const int field = DetailData->FieldIndex(AField);
    return field < 0 ? QVariant() : DetailData->ValueAt(ARow, field);
}

// The deferred helper sees each message first, together with the busy state, and a message it
// handles does not reach the base.
qintptr TfrmCustomerUpForm::WndProc(const TWindowMessage& AMessage) {
    if (FDeferred.Handle(AMessage, Busy()))
        return 1;
    return TfrmTableForm::WndProc(AMessage);
}

// Another job may have started between the queueing and this call; the parked work then stays
// parked.
void TfrmCustomerUpForm::RunDeferred() {
    if (!Busy())
        FDeferred.Run();
}

// The running job still uses the form's datasets, so the form must outlive it.
void TfrmCustomerUpForm::closeEvent(QCloseEvent* AEvent) {
    if (Busy()) {
        AEvent->ignore();
        return;
    }
    TfrmTableForm::closeEvent(AEvent);
}

} // namespace tessaro
