/*
 * Builds the window of a paged document list and runs the cycle behind it: the search panel goes
 * into FCondition, DoGetData of the derived list loads that page, and pager, counters and buttons
 * follow from ListData. FWorkers and FDialogs count who is using the datasets; while either is
 * above zero SearchData puts the refresh off, and RunDeferred serves it later from the event
 * queue. RunWorker releases the grid before a job and binds it again afterwards. Derived lists set
 * IdField, Columns and the column rules before the first show.
 */
#include "forms/fmCustomerLoadForm.h"

#include "MessageRows.h"
#include "forms/ActionBar.h"
#include "forms/FormGuard.h"
#include "received/ReceiveBatchCheck.h"
#include "threads/FormJobThread.h"
#include "uMsgUtils.h"
#include "ui/LayoutBuilder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>
#include <tuple>

namespace tessaro {

namespace {

// A missing field reads as false. The filters below rely on this: a list without IsSelect has
// nothing ticked, and one without IsClient or IsBook counts as matched.
bool Flag(const Dataset& ARows, const char* AField) {
    const Field* field = ARows.FindField(QString::fromLatin1(AField));
    return field && field->AsBoolean();
}

// Gives an empty string for an empty box, which leaves that end of the range unset. Text that is
// no valid date, such as 2024-02-30, is passed on trimmed but otherwise as typed.
QString DateText(const QLineEdit* AEdit) {
    const QString text = AEdit->text().trimmed();
    if (text.isEmpty())
        return {};
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : text;
}

} // namespace

// The two callbacks of FDeferred call virtual methods, so a postponed refresh or status reply
// reaches the override of the derived list. They run only later, never during construction.
TfrmCustomerLoadForm::TfrmCustomerLoadForm(QWidget* AOwner, const QVariant& AParam)
    : TfrmTableForm(AOwner, AParam), ListData(std::make_unique<Dataset>()),
      DetailData(std::make_unique<Dataset>()), LoadMainData(std::make_unique<Dataset>()),
      LoadDetailData(std::make_unique<Dataset>()), WorkData(std::make_unique<Dataset>()),
      BookData(std::make_unique<Dataset>()),
      FDeferred([this] { RefreshData(); }, [this](const QString& AReply) { RefreshTableStatus(AReply); }) {
    auto* content = new QVBoxLayout(pnlContent);
    content->setContentsMargins(8, 6, 8, 6);
    content->setSpacing(6);

    TSearchBar search(pnlContent, "pnlSearch");
    cxlblBegin = search.Caption(QStringLiteral("录单日期"));
    std::tie(cxdtBeginData, cxdtEndData) = search.DateRange("cxdtBeginData", "cxdtEndData", 96);
    search.Gap(8);
    cxlbl1 = search.Caption(QStringLiteral("单据号"), "cxlbl1");
    cxedtTableNo = search.Edit("cxedtTableNo", 110);
    pnlSearchExtra = search.Panel("pnlSearchExtra");
    search.Gap(8);
    cxlblPartner = search.Caption(QStringLiteral("客户名称"), "cxlblPartner");
    cxedtPartner = search.Edit("cxedtPartner", 130);
    btnSearch = search.Button(QStringLiteral("查询"), "btnSearch");
    pnlSearch = search.Finish();
    content->addWidget(pnlSearch);

    cxrdSearchType = new QWidget(pnlContent);
    cxrdSearchType->setObjectName(QStringLiteral("cxrdSearchType"));
    auto* kinds = new QHBoxLayout(cxrdSearchType);
    kinds->setContentsMargins(0, 0, 0, 0);
    SearchTypeGroup = new QButtonGroup(cxrdSearchType);
    rbNew = new QRadioButton(QStringLiteral("未生成的单据"), cxrdSearchType);
    rbDeleted = new QRadioButton(QStringLiteral("已删除的单据"), cxrdSearchType);
    rbCreated = new QRadioButton(QStringLiteral("已生成的单据"), cxrdSearchType);
    int index = 0;
    // The button ids follow this order, 0 to 2, and SearchType returns them as the list kind that
    // goes into FCondition.State. Changing the order here changes what is searched and when
    // creating is allowed.
    for (QRadioButton* radio : {rbNew, rbDeleted, rbCreated}) {
        SearchTypeGroup->addButton(radio, index++);
        kinds->addWidget(radio);
    }
    rbNew->setChecked(true);
    kinds->addStretch(1);
    content->addWidget(cxrdSearchType);

    pnlButtons = new QWidget(pnlContent);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    const TActionBar bar(pnlButtons, buttons);
    cxchkAll = bar.CheckAll(QStringLiteral("cxchkAll"));
    btnLoad = bar.Button(QStringLiteral("btnLoad"), QStringLiteral("下载"));
    btnCreateBatch = bar.Button(QStringLiteral("btnCreateBatch"), QStringLiteral("生成"));
    btnDeleteOrder = bar.Button(QStringLiteral("btnDeleteOrder"), QStringLiteral("删除"));
    btnOut = bar.Button(QStringLiteral("btnOut"), QStringLiteral("导出"));
    pnlButtonsExtra = new QWidget(pnlButtons);
    pnlButtonsExtra->setObjectName(QStringLiteral("pnlButtonsExtra"));
    auto* own = new QHBoxLayout(pnlButtonsExtra);
    own->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(pnlButtonsExtra);
    buttons->addSpacing(12);
    lblCount = new QLabel(pnlButtons);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    buttons->addWidget(lblCount);
    buttons->addStretch(1);
    pbProgress = new QProgressBar(pnlButtons);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setFixedWidth(160);
    pbProgress->setTextVisible(false);
    pbProgress->hide();
    buttons->addWidget(pbProgress);
    content->addWidget(pnlButtons);

    cxgrdModyData = new TQVGrid(pnlContent);
    cxgrdModyData->setObjectName(QStringLiteral("cxgrdModyData"));
    content->addWidget(cxgrdModyData, 1);

    // Wraps a handler so that it runs through RunGuarded under its name. Both are captured by
    // value because the handler outlives the constructor; AName is kept as a bare pointer, so pass
    // string literals only.
    const auto guarded = [this](const char* AName, std::function<void()> ABody) {
        return [this, AName, ABody] { RunGuarded(QString::fromLatin1(AName), ABody); };
    };
    connect(btnSearch, &QPushButton::clicked, this, guarded("btnSearchClick", [this] { btnSearchClick(); }));
    connect(btnLoad, &QPushButton::clicked, this, guarded("btnLoadClick", [this] { btnLoadClick(); }));
    connect(btnCreateBatch, &QPushButton::clicked, this,
            guarded("btnCreateBatchClick", [this] { btnCreateBatchClick(); }));
    connect(btnDeleteOrder, &QPushButton::clicked, this,
            guarded("btnDeleteOrderClick", [this] { btnDeleteOrderClick(); }));
    // The clicked signal answers the user alone. Setting the box from code does not tick or clear
    // the rows.
    connect(cxchkAll, &QCheckBox::clicked, this, [this](bool AChecked) { CheckAll(AChecked); });
    // This too fires on a user's click only, so SetSearchType can change the kind without starting
    // a search.
    connect(SearchTypeGroup, &QButtonGroup::idClicked, this,
            [this, guarded](int) { guarded("cxrdSearchTypeClick", [this] { btnSearchClick(); })(); });
    connect(cxgrdModyData->View(), &QTableView::doubleClicked, this,
            guarded("MatchData", [this] { MatchData(); }));
    // The page must be kept in this call, otherwise SearchData would put the number just set back
    // to 1.
    OnPageChange = [this](int APage) {
        FCondition.PageNo = QString::number(APage);
        RunGuarded(QStringLiteral("PageChange"), [this] { SearchData(true, {}, true); });
    };
    FCondition.PageNo = QStringLiteral("1");
    FCondition.PageSize = QString::number(kPageSize);
}

TfrmCustomerLoadForm::~TfrmCustomerLoadForm() {
    // The grid goes with the base, after the datasets it shows.
    cxgrdModyData->SetDataset(nullptr);
}

void TfrmCustomerLoadForm::FormShow() {
    TfrmTableForm::FormShow();
    // The pictures have to be loaded before the captions are cleared, since the loop below tells
    // by the icon which buttons lose their text.
    SetBtnImgByShow();
    // A button that shows its picture carries no caption over it.
    for (QPushButton* button : findChildren<QPushButton*>())
        if (!button->icon().isNull())
            button->setText(QString());
    InitGrid();
    if (!FShown) {
        // Set before the load, so a load that fails or shows the form again does not start a
        // second first-time download.
        FShown = true;
        SearchData(false);
    }
}

void TfrmCustomerLoadForm::SetBtnImgByShow() {
    TfrmTableForm::SetBtnImgByShow();
    FormUI().LoadSkinButtonFile(btnSearch, QStringLiteral("Public/search.png"),
                                QStringLiteral("Public/SearchFocuse.png"));
    FormUI().LoadSkinButtonFile(btnLoad, QStringLiteral("Public/LoadDown.png"),
                                QStringLiteral("Public/LoadDownFocuse.png"));
    FormUI().LoadSkinButton(btnDeleteOrder, itPubDelete, itPubDeleteFocuse);
    FormUI().LoadSkinButton(btnOut, itPubOutExcelSmall, itPubOutExcelFocuseSmall);
}

void TfrmCustomerLoadForm::FormClose() {
    TfrmTableForm::FormClose();
}

// The group reports -1 when no button is checked; that counts as kind 0.
int TfrmCustomerLoadForm::SearchType() const {
    return std::max(0, SearchTypeGroup->checkedId());
}

// An id without a button leaves the present choice as it is.
void TfrmCustomerLoadForm::SetSearchType(int AType) {
    if (QAbstractButton* radio = SearchTypeGroup->button(AType))
        radio->setChecked(true);
}

void TfrmCustomerLoadForm::SetBtnEnable() {
    const bool rows = !ListData->IsEmpty();
    btnOut->setEnabled(rows);
    // Documents can be created from kind 0 only, even when the other kinds list rows.
    btnCreateBatch->setEnabled(SearchType() == 0);
}

void TfrmCustomerLoadForm::DoGridImagClick(const QString&, const QString&) {}

void TfrmCustomerLoadForm::DoGetData(bool, TTableSearchCondition&, const QString&) {}

void TfrmCustomerLoadForm::DoSearchData() {
    if (!ListData)
        return;
    FCondition.BeginDate = DateText(cxdtBeginData);
    FCondition.EndDate = DateText(cxdtEndData);
    FCondition.TableNo = cxedtTableNo->text().trimmed();
    FCondition.CompanyName = cxedtPartner->text().trimmed();
    // PageNo is left alone here; SearchData decides whether it goes back to 1.
    FCondition.State = SearchType();
}

bool TfrmCustomerLoadForm::CreateTable(const TRowFilter&, bool) {
    return false;
}

// Deletes nothing itself and only tells whether the list has rows, so an override can stop when
// the inherited call returns false.
bool TfrmCustomerLoadForm::DeleteTable() {
    return !ListData->IsEmpty();
}

// Works in two passes: the first collects the ids of the ticked documents, the second copies their
// lines with a code from 2 to 4. With document A ticked and B not, lines A/1, A/3 and B/2 leave
// only A/3. Both datasets end with their cursor past the last row they were walked through.
bool TfrmCustomerLoadForm::ShowAddBook() {
    // Replaced before the early return, so a false result leaves an empty BookData and not the
    // lines of the last call. The former dataset is released here; nothing may still be bound to
    // it.
    BookData = DetailData->CloneLayout();
    QStringList ids;
    for (ListData->First(); !ListData->Eof(); ListData->Next())
        if (Flag(*ListData, "IsSelect"))
            ids << ListData->FieldByName(IdField).AsString().trimmed();
    const Field* problem = DetailData->FindField(QStringLiteral("IsProblem"));
    if (ids.isEmpty() || !problem)
        return false;
    const int columns = DetailData->FieldCount();
    for (DetailData->First(); !DetailData->Eof(); DetailData->Next()) {
        const int code = DetailData->FieldByName(QStringLiteral("IsProblem")).AsInteger();
        // The ids were trimmed when collected, so the line's id is trimmed as well. Unlike in
        // DocumentFilter, upper and lower case must match.
        if ((code < 2 || code > 4) || !ids.contains(DetailData->FieldByName(IdField).AsString().trimmed()))
            continue;
        QVariantList values;
        // Values are copied by position, which fits because BookData was cloned from the layout of
        // DetailData.
        for (int column = 0; column < columns; ++column)
            values << DetailData->Fields(column).Value();
        BookData->AppendRecord(values);
    }
    return !BookData->IsEmpty();
}

void TfrmCustomerLoadForm::RefreshTableStatus(const QString&) {}

void TfrmCustomerLoadForm::RefreshData() {
    SearchData(true, {}, true);
}

void TfrmCustomerLoadForm::SearchData(bool ALocalOnly, const QString& AReply, bool AKeepPage) {
    if (Busy()) {
        // The arguments of this call are not kept. The postponed refresh goes through RefreshData,
        // which reads local rows and stays on the current page.
        FDeferred.DeferRefresh();
        return;
    }
    // The panel is read before DoGetData, which takes its search values from FCondition.
    DoSearchData();
    if (!AKeepPage)
        FCondition.PageNo = QStringLiteral("1");
    DoGetData(ALocalOnly, FCondition, AReply);
    // Read after DoGetData, because the condition is passed by reference and an override may have
    // changed the page.
    const int page = FCondition.PageNo.toInt();
    const int rows = ListData->RecordCount();
    // The total is not known, so it is built from the rows seen so far, and a full page adds one
    // to offer a next page. Page 3 with 20 rows gives 40 + 20 + 1 = 61, which opens page 4; page 3
    // with 7 rows gives 47 and is the last.
    SetPageInfo(page, (page - 1) * kPageSize + rows + (rows >= kPageSize ? 1 : 0), kPageSize);
    SetDealValue(true);
    SetBtnEnable();
}

void TfrmCustomerLoadForm::btnSearchClick() {
    SearchData(true);
}

void TfrmCustomerLoadForm::btnLoadClick() {
    LoadDataByThread();
}

void TfrmCustomerLoadForm::btnCreateBatchClick() {
    // Ticked documents that still lack a partner or book match are left out by the filter, and
    // their ticks stay as they are.
    CreateTable(ReadyFilter(), false);
}

void TfrmCustomerLoadForm::btnDeleteOrderClick() {
    DeleteTable();
}

void TfrmCustomerLoadForm::MatchData() {
    if (ListData->IsEmpty() || Busy())
        return;
    // The id is taken before the document is opened, since DoMatchData may reload the list or move
    // its cursor. Results other than 1 need nothing more here.
    const QString id = ListData->FieldByName(IdField).AsString();
    const int result = DoMatchData();
    if (result == 1)
        CreateTable(DocumentFilter(IdField, id), true);
}

void TfrmCustomerLoadForm::CheckAll(bool AChecked) {
    if (!ListData->FindField(QStringLiteral("IsSelect")))
        return;
    // Keeps bound controls quiet while the loop walks the list and posts row by row. Afterwards
    // the first row is current, whichever was before.
    const TControlsDisabledScope quiet(*ListData);
    for (ListData->First(); !ListData->Eof(); ListData->Next()) {
        ListData->Edit();
        ListData->FieldByName(QStringLiteral("IsSelect")).SetAsBoolean(AChecked);
        ListData->Post();
    }
    ListData->First();
}

void TfrmCustomerLoadForm::SetDealValue(bool AShow) {
    ListedCount = 0;
    ReadyCount = 0;
    if (AShow) {
        // Counting moves the cursor, so the current row is remembered and set again if it still
        // lies within the list.
        const int row = ListData->RecNo();
        for (ListData->First(); !ListData->Eof(); ListData->Next()) {
            ++ListedCount;
            if (ReceivedDocumentReady(*ListData))
                ++ReadyCount;
        }
        if (row > 0 && row <= ListData->RecordCount())
            ListData->SetRecNo(row);
    }
    lblCount->setText(QStringLiteral("共 %1 %2 %3 笔").arg(ListedCount).arg(CountCaption).arg(ReadyCount));
}

void TfrmCustomerLoadForm::SetTableCount() {
    SetDealValue(true);
}

// IsClient and IsBook mark what is still unmatched, so both must be off. A ticked row with
// IsClient 0 and IsBook 1 is not ready.
TfrmCustomerLoadForm::TRowFilter TfrmCustomerLoadForm::ReadyFilter() {
    return [](const Dataset& ARows) {
        return Flag(ARows, "IsSelect") && !Flag(ARows, "IsClient") && !Flag(ARows, "IsBook");
    };
}

// The tick plays no part here, so a document the user opened can be created without being ticked.
// The field name and value are copied into the filter, which may be used after this call returns.
TfrmCustomerLoadForm::TRowFilter TfrmCustomerLoadForm::DocumentFilter(const QString& AField,
                                                                      const QString& AValue) {
    const QString value = AValue.trimmed();
    return [AField, value](const Dataset& ARows) {
        return ARows.FieldByName(AField).AsString().trimmed().compare(value, Qt::CaseInsensitive) == 0 &&
               !Flag(ARows, "IsClient") && !Flag(ARows, "IsBook");
    };
}

TfrmCustomerLoadForm::TRowFilter TfrmCustomerLoadForm::TickedFilter() {
    return [](const Dataset& ARows) { return Flag(ARows, "IsSelect"); };
}

// Runs one job with the datasets out of the grid's hands. A second call with the caption of a
// running job returns at once without doing anything, so callers cannot take a return as proof
// that the job ran.
void TfrmCustomerLoadForm::RunWorker(const QString& ACaption, const std::function<void()>& AJob) {
    // The same job twice at once would send twice; other jobs of the form may nest.
    const TFormAction action(this, ACaption);
    if (!action.Started())
        return;
    const TButtonsOff off(this);
    ++FWorkers;
    // The grid must let go before the job starts, or it would read the datasets while the worker
    // changes them.
    UnbindList();
    pbProgress->setRange(0, 0);
    pbProgress->show();
    // Undoes the count and the progress bar on return and on an exception alike. It is declared
    // last and so runs first: FWorkers drops before the buttons come back.
    struct TEnd {
        TfrmCustomerLoadForm* Form;
        ~TEnd() {
            Form->pbProgress->hide();
            --Form->FWorkers;
        }
    } end{this};
    try {
        RunFormJob(ACaption, AJob);
    } catch (...) {
        // The list is bound again before the exception goes on, so the user does not face an empty
        // grid behind the error.
        BindList();
        throw;
    }
    BindList();
    // The count still includes this job, so 1 means the outermost one; a nested job sees 2 and
    // leaves the refresh to the outer. The call is queued because Busy stays true until this
    // method has returned.
    if (FWorkers == 1 && FDialogs == 0)
        QMetaObject::invokeMethod(
            this, [this] { RunDeferred(); }, Qt::QueuedConnection);
}

TfrmCustomerLoadForm::TDialogScope::TDialogScope(TfrmCustomerLoadForm& AForm) : FForm(AForm) {
    ++FForm.FDialogs;
}

TfrmCustomerLoadForm::TDialogScope::~TDialogScope() {
    // Only the last scope to end asks for the refresh, and not while a worker runs. Queuing lets
    // the code that held the scope finish first; RunDeferred checks Busy again in case new work
    // began meanwhile.
    if (--FForm.FDialogs == 0 && FForm.FWorkers == 0)
        QMetaObject::invokeMethod(
            &FForm, [form = &FForm] { form->RunDeferred(); }, Qt::QueuedConnection);
}

void TfrmCustomerLoadForm::BindList() {
    cxgrdModyData->SetDataset(ListData.get(), Columns);
    QTableView* view = cxgrdModyData->View();
    // Delegates are looked up by field and set by the column the field has in this binding. A
    // field that is not shown is passed over.
    for (auto& [field, spec] : FRuleSpecs) {
        const int column = cxgrdModyData->Model().ColumnOfField(field);
        if (column < 0)
            continue;
        auto* delegate = FRules[field];
        // Made once per field, owned by the view and reused at later bindings. The rules are
        // copied in at this point, so SetColumnRule and SetColumnPicture must be called before the
        // first binding that shows the field.
        if (!delegate) {
            TCellColorDelegate::TRule color = spec.Color;
            delegate = new TCellColorDelegate(
                color ? color : TCellColorDelegate::TRule([](const QModelIndex&) { return QColor(); }), view);
            delegate->SetTextRule(spec.Text);
            if (spec.Picture)
                delegate->SetPictureRule(spec.Picture, spec.Click);
            if (IsStatusField(field))
                delegate->SetTipRule([this](const QModelIndex& AIndex) { return DataErrorAt(AIndex.row()); });
            FRules[field] = delegate;
        }
        view->setItemDelegateForColumn(column, delegate);
    }
}

void TfrmCustomerLoadForm::UnbindList() {
    cxgrdModyData->SetDataset(nullptr);
}

// For the status column the given rules are wrapped, so that a data error wins over both text and
// colour. Without an error the given rule applies; if there is none, the cell keeps its own text
// and gets an invalid colour.
void TfrmCustomerLoadForm::SetColumnRule(const QString& AField, TCellColorDelegate::TText AText,
                                         TCellColorDelegate::TRule AColor) {
    if (IsStatusField(AField)) {
        // A document whose values cannot be written is never created, whatever its state says.
        AText = [this, text = std::move(AText)](const QModelIndex& AIndex) {
            if (!DataErrorAt(AIndex.row()).isEmpty())
                return QStringLiteral("数据有误");
            return text ? text(AIndex) : AIndex.data().toString();
        };
        AColor = [this, color = std::move(AColor)](const QModelIndex& AIndex) {
            if (!DataErrorAt(AIndex.row()).isEmpty())
                return QColor(255, 0, 0);
            return color ? color(AIndex) : QColor();
        };
    }
    // Only text and colour are replaced. A picture set for the same field stays, so the two
    // setters can be called in either order.
    FRuleSpecs[AField].Text = std::move(AText);
    FRuleSpecs[AField].Color = std::move(AColor);
}

void TfrmCustomerLoadForm::SetColumnPicture(const QString& AField, TCellColorDelegate::TPicture APicture,
                                            TCellColorDelegate::TClick AClick) {
    FRuleSpecs[AField].Picture = std::move(APicture);
    FRuleSpecs[AField].Click = std::move(AClick);
}

bool TfrmCustomerLoadForm::IsStatusField(const QString& AField) {
    return AField.compare(QLatin1String("Status"), Qt::CaseInsensitive) == 0;
}

QString TfrmCustomerLoadForm::DataErrorAt(int ARow) const {
    return ValueAt(ARow, QStringLiteral("DataError")).toString().trimmed();
}

// A field the list does not have gives an invalid value. DataErrorAt turns that into an empty
// text, so lists without DataError show no errors.
QVariant TfrmCustomerLoadForm::ValueAt(int ARow, const QString& AField) const {
    const int field = ListData->FieldIndex(AField);
    return field < 0 ? QVariant() : ListData->ValueAt(ARow, field);
}

qintptr TfrmCustomerLoadForm::WndProc(const TWindowMessage& AMessage) {
    // The deferral gets the message first, together with the busy state. What it takes ends here
    // with 1; the rest goes to the base.
    if (FDeferred.Handle(AMessage, Busy()))
        return 1;
    return TfrmTableForm::WndProc(AMessage);
}

void TfrmCustomerLoadForm::RunDeferred() {
    if (Busy())
        return;
    // A close the user asked for during a job comes before a waiting refresh, which would be of no
    // use to a closing form. The flag is cleared first, so one request leads to one attempt.
    if (FClosePending) {
        FClosePending = false;
        close();
        return;
    }
    FDeferred.Run();
}

void TfrmCustomerLoadForm::closeEvent(QCloseEvent* AEvent) {
    // Closing now could destroy the datasets under a running worker. The request is refused but
    // remembered, and RunDeferred carries it out after the job. An open dialog scope alone does
    // not hold the close back.
    if (FWorkers > 0) {
        FClosePending = true;
        AEvent->ignore();
        return;
    }
    TfrmTableForm::closeEvent(AEvent);
}

} // namespace tessaro
