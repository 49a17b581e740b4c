/*
 * Turns the filter controls into a search condition, runs the derived form's query for one page
 * and shows the answer in a grid. The first FormShow loads the users, binds a starting list and
 * searches page 1; buttons, the Enter key and page changes later lead to DoSearchData as well.
 * That method reads the widgets before the job starts, and the job shares just the condition and
 * the list with the form. BindList then adds the display fields to the answer and binds it. The
 * grid works on a pointer to the form's dataset, so it is detached before that dataset is replaced
 * or destroyed.
 */
#include "forms/fmPDAReturnTableForm.h"

#include "Clock.h"
#include "MessageRows.h"
#include "base/AccessManagerGlobals.h"
#include "business/VersionUtils.h"
#include "forms/FormGuard.h"
#include "grid/CellColorDelegate.h"
#include "handheld/PDAReturnAccessUtils.h"
#include "threads/FormJobThread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

namespace {

// Serves both as the first entry of the user box and as the text BuildHGSearchCond takes for "no
// user chosen", so the two must stay the same string.
const QString kNoUser = QStringLiteral("-请选择-");
// Names a field that BindList adds to the list itself and fills from "state".
const QString kStateCaption = QStringLiteral("StateCaption");

// An invalid date becomes an empty string, which is how an unset date limit reaches the condition.
// 5 March 2024 becomes "2024-03-05".
QString DateText(const QDate& ADate) {
    return ADate.isValid() ? ADate.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

// Works on plain values and touches no widget. Text filters are trimmed, so a filter of blanks
// counts as empty. AckType and UserId keep their defaults unless a choice was made.
THGSearchCond BuildHGSearchCond(const THGFilterValues& AFilter, const THGUserList& AUsers, int APageNo,
                                int APageSize) {
    THGSearchCond condition;
    condition.PageNo = QString::number(APageNo);
    condition.PageSize = QString::number(APageSize);
    condition.AckNo = AFilter.AckNo.trimmed();
    condition.BeginCreateTime = DateText(AFilter.BeginDate);
    condition.EndCreateTime = DateText(AFilter.EndDate);
    condition.PartnerName = AFilter.PartnerName.trimmed();
    condition.PartnerRejectNo = AFilter.PartnerRejectNo.trimmed();
    condition.RejectNo = AFilter.RejectNo.trimmed();
    // The index itself is sent, so the order of the entries in cbbAckType matters: 0 "全部" sends
    // nothing, 1 "无差错" sends "1" and 2 "有差错" sends "2", the same value BindList shows as an error.
    if (AFilter.AckTypeIndex > 0)
        condition.AckType = QString::number(AFilter.AckTypeIndex);
    const QString user = AFilter.UserName.trimmed();
    // The box holds names but the condition needs an id, so the name is looked up again here. A
    // name that is not found leaves UserId unset.
    if (AUsers.Users && !user.isEmpty() && user != kNoUser) {
        const Dataset& users = *AUsers.Users;
        const int id = users.FieldIndex(AUsers.IdField);
        const int name = users.FieldIndex(AUsers.NameField);
        // The index checks sit in the loop condition, so a missing id or name column means no pass
        // at all. Rows are read by position, which leaves the dataset's cursor alone. When two
        // users share a name, the first row gives the id.
        for (int row = 0; id >= 0 && name >= 0 && row < users.RecordCount(); ++row)
            if (users.ValueAt(row, name).toString().trimmed() == user) {
                condition.UserId = users.ValueAt(row, id).toString().trimmed();
                break;
            }
    }
    return condition;
}

// Builds the controls and connects them, but neither binds nor searches: BindList and DoSearchData
// call pure virtual methods that a derived form supplies, and those cannot be reached while this
// constructor runs.
TfrmPDAReturnTableForm::TfrmPDAReturnTableForm(QWidget* AOwner, const QVariant& AParam)
    : TfrmTableForm(AOwner, AParam) {
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(8, 8, 8, 4);
    auto* filters = new QGridLayout();
    // Enter in one of these edits starts a search from page 1, like the search button.
    const auto edit = [this](const QString& AName) {
        auto* e = new QLineEdit(pnlContent);
        e->setObjectName(AName);
        QObject::connect(e, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
        return e;
    };
    const auto label = [this, filters](const QString& AText, int ARow, int AColumn) {
        filters->addWidget(new QLabel(AText, pnlContent), ARow, AColumn);
    };
    edtAckNo = edit(QStringLiteral("edtAckNo"));
    edtPartnerName = edit(QStringLiteral("edtPartnerName"));
    edtPartnerRejectNo = edit(QStringLiteral("edtPartnerRejectNo"));
    edtRejectNo = edit(QStringLiteral("edtRejectNo"));
    // Hands the new check box and date edit back through the reference parameters and returns the
    // row that holds them. A date edit always shows some date, so the check box decides whether it
    // counts; until it is ticked the edit stays disabled and today's date is not a filter.
    const auto date = [this](const QString& AName, QCheckBox*& ACheck, QDateEdit*& AEdit) {
        ACheck = new QCheckBox(pnlContent);
        ACheck->setObjectName(QStringLiteral("chk") + AName);
        AEdit = new QDateEdit(Clock::Today(), pnlContent);
        AEdit->setObjectName(QStringLiteral("dt") + AName);
        AEdit->setCalendarPopup(true);
        AEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        AEdit->setEnabled(false);
        QObject::connect(ACheck, &QCheckBox::toggled, AEdit, &QWidget::setEnabled);
        auto* box = new QHBoxLayout();
        box->addWidget(ACheck);
        box->addWidget(AEdit, 1);
        return box;
    };
    label(QStringLiteral("回告单号"), 0, 0);
    filters->addWidget(edtAckNo, 0, 1);
    label(QStringLiteral("名称"), 0, 2);
    filters->addWidget(edtPartnerName, 0, 3);
    label(QStringLiteral("对方退货单号"), 0, 4);
    filters->addWidget(edtPartnerRejectNo, 0, 5);
    label(QStringLiteral("退货单号"), 0, 6);
    filters->addWidget(edtRejectNo, 0, 7);
    label(QStringLiteral("开始日期"), 1, 0);
    filters->addLayout(date(QStringLiteral("BeginDate"), chkBeginDate, dtBeginDate), 1, 1);
    label(QStringLiteral("结束日期"), 1, 2);
    filters->addLayout(date(QStringLiteral("EndDate"), chkEndDate, dtEndDate), 1, 3);
    label(QStringLiteral("操作员"), 1, 4);
    cbbUser = new QComboBox(pnlContent);
    cbbUser->setObjectName(QStringLiteral("cbbUser"));
    cbbUser->addItem(kNoUser);
    filters->addWidget(cbbUser, 1, 5);
    label(QStringLiteral("差错状态"), 1, 6);
    cbbAckType = new QComboBox(pnlContent);
    cbbAckType->setObjectName(QStringLiteral("cbbAckType"));
    cbbAckType->addItems({QStringLiteral("全部"), QStringLiteral("无差错"), QStringLiteral("有差错")});
    filters->addWidget(cbbAckType, 1, 7);
    btnSearch = new QPushButton(QStringLiteral("查询"), pnlContent);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    filters->addWidget(btnSearch, 1, 8);
    layout->addLayout(filters);
    pnlButtons = new QWidget(pnlContent);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    // The stretch comes first, so buttons added to this row later stand at the right edge.
    buttons->addStretch(1);
    layout->addWidget(pnlButtons);
    cxgrdList = new TQVGrid(pnlContent);
    cxgrdList->setObjectName(QStringLiteral("cxgrdList"));
    layout->addWidget(cxgrdList, 1);

    QObject::connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    QObject::connect(cxgrdList->View(), &QTableView::doubleClicked, this, [this](const QModelIndex& AIndex) {
        if (FList && AIndex.isValid()) {
            // View rows count from 0 and record numbers from 1, so row 0 is record 1. The cursor
            // must be moved first because the detail is opened for the current record.
            FList->SetRecNo(AIndex.row() + 1);
            ShowCurrentDetail();
        }
    });
    QObject::connect(cxgrdList->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        // Compares fields rather than column numbers, so the link keeps working when the grid's
        // columns are rearranged in BindList.
        if (FList && AIndex.isValid() &&
            cxgrdList->Model().FieldIndexOf(AIndex.column()) ==
                FList->FieldIndex(QStringLiteral("SelfMatch"))) {
            FList->SetRecNo(AIndex.row() + 1);
            ShowCurrentDetail();
        }
    });
    OnPageChange = [this](int APage) { DoSearchData(APage); };
}

// FList is destroyed before the child widgets are, so the grid has to let go of it here.
TfrmPDAReturnTableForm::~TfrmPDAReturnTableForm() {
    cxgrdList->SetDataset(nullptr);
}

// A date whose box is not ticked stays a default QDate, which is invalid and ends as an empty
// string in the condition.
THGFilterValues TfrmPDAReturnTableForm::FilterValues() const {
    THGFilterValues values;
    values.AckNo = edtAckNo->text();
    values.PartnerName = edtPartnerName->text();
    values.PartnerRejectNo = edtPartnerRejectNo->text();
    values.RejectNo = edtRejectNo->text();
    if (chkBeginDate->isChecked())
        values.BeginDate = dtBeginDate->date();
    if (chkEndDate->isChecked())
        values.EndDate = dtEndDate->date();
    values.UserName = cbbUser->currentText();
    values.AckTypeIndex = cbbAckType->currentIndex();
    return values;
}

// The base part runs on each show, the loading below just on the first. A second pass would add
// the user names to the box again and throw away the page being viewed.
void TfrmPDAReturnTableForm::FormShow() {
    TfrmTableForm::FormShow();
    if (FShown)
        return;
    FShown = true;
    if (CompanyInfo) {
        std::unique_ptr<Dataset> users;
        CompanyInfo->GetAllErpUser(users);
        FUsers = std::move(users);
    }
    if (FUsers) {
        const QString nameField = CompanyInfo->ERPUserInfoFields[1];
        // The field reads the record under the cursor, so the pointer can be fetched once before
        // the loop. Without a name column the box keeps its single "-请选择-" entry.
        if (const Field* name = FUsers->FindField(nameField))
            for (FUsers->First(); !FUsers->Eof(); FUsers->Next())
                cbbUser->addItem(name->AsString().trimmed());
    }
    cbbUser->setCurrentIndex(0);
    if (PDAReturnAccess)
        PDAReturnAccess->DoInitReturnInfo(FList);
    BindList();
    btnSearchClick();
}

void TfrmPDAReturnTableForm::btnSearchClick() {
    DoSearchData(1);
}

// Runs from reading the filters to showing the answer. The code after the job moves the list out
// of the answer, so it relies on the query being finished by then.
void TfrmPDAReturnTableForm::DoSearchData(int APageNo) {
    // Disabling the button does not stop the Enter key or a page change, so a request that arrives
    // during a search is dropped here.
    if (FSearching)
        return;
    THGUserList users;
    if (CompanyInfo) {
        // Lends a plain pointer to FUsers. It is used up by BuildHGSearchCond below and does not
        // go into the job.
        users = {FUsers.get(), CompanyInfo->ERPUserInfoFields[0], CompanyInfo->ERPUserInfoFields[1]};
    }
    // Shared by the form and the job, so the condition and the list live as long as either side
    // still holds them.
    struct TAnswer {
        THGSearchCond Condition;
        std::unique_ptr<Dataset> List;
    };
    auto answer = std::make_shared<TAnswer>();
    answer->Condition = BuildHGSearchCond(FilterValues(), users, APageNo, PageSize);
    FSearching = true;
    btnSearch->setEnabled(false);
    WaitShow(1);
    // ListQuery is called here, before the job starts, and the job receives its result. The inner
    // function captures the answer and the query but not the form; the outer one needs the form
    // for the title.
    RunGuarded(QStringLiteral("DoSearchData"), [answer, query = ListQuery(), this] {
        RunFormJob(windowTitle() + QStringLiteral("查询"), [answer, query] {
            if (query)
                query(answer->Condition, answer->List);
        });
    });
    FSearching = false;
    btnSearch->setEnabled(true);
    WaitHide();
    // The assignment below destroys the old list, so the grid must be detached first.
    cxgrdList->SetDataset(nullptr);
    FList = std::move(answer->List);
    // An answer without a list gets a second chance here; if FList is still null afterwards,
    // BindList creates an empty one.
    if (!FList && PDAReturnAccess)
        PDAReturnAccess->DoInitReturnInfo(FList);
    BindList();
    // The query receives the condition by reference, and the total is read back from that same
    // object.
    SetPageInfo(APageNo, answer->Condition.TotalCount, PageSize);
    AfterSearch();
}

// Prepares FList for display and binds it. It may replace the dataset on the way, so the grid must
// not be bound to the old one when this is called.
void TfrmPDAReturnTableForm::BindList() {
    // Without a list the grid still shows its columns, as an empty list does.
    if (!FList)
        FList = std::make_unique<Dataset>();
    // The tick column is a check box: the reply's layout gives it as a number.
    if (const Field* select = FList->FindField(QStringLiteral("IsSelect"));
        select && select->DataType() != FieldType::Boolean) {
        // The type is changed in a copy of the layout, from which a new dataset is built. The copy
        // keeps the field order, so the rows can be carried over by column position.
        std::vector<FieldDef> layout = FList->Layout();
        for (FieldDef& def : layout)
            if (def.name.compare(QLatin1String("IsSelect"), Qt::CaseInsensitive) == 0)
                def.type = FieldType::Boolean;
        auto list = std::make_unique<Dataset>(layout);
        for (int row = 0; row < FList->RecordCount(); ++row) {
            QVariantList values;
            for (int column = 0; column < FList->FieldCount(); ++column)
                values << FList->ValueAt(row, column);
            list->AppendRecord(values);
        }
        FList = std::move(list);
    }
    if (!FList->FindField(kStateCaption))
        FList->AddField(kStateCaption, FieldType::String);
    {
        // The cursor visits all records here. The block ends this scope before the grid is bound
        // below.
        const TControlsDisabledScope quiet(*FList);
        for (FList->First(); !FList->Eof(); FList->Next()) {
            FList->Edit();
            FList->FieldByName(QStringLiteral("SelfMatch")).SetAsString(QStringLiteral("详细"));
            // Just "2", after trimming, counts as an error; an empty or different state is shown
            // as "无差错".
            FList->FieldByName(kStateCaption)
                .SetAsString(FList->FieldByName(QStringLiteral("state")).AsString().trimmed() == u"2"
                                 ? QStringLiteral("有差错")
                                 : QStringLiteral("无差错"));
            FList->Post();
        }
        FList->First();
    }
    cxgrdList->SetDataset(
        FList.get(), {TGridColumn::Select(QStringLiteral("IsSelect")),
                      TGridColumn::Date(QStringLiteral("create_time"), QStringLiteral("回告日期"), 130),
                      TGridColumn::Text(QStringLiteral("Code"), QStringLiteral("回告单号"), 130),
                      TGridColumn::Text(QStringLiteral("netclient_name"), PartnerCaption(), 160),
                      TGridColumn::Text(QStringLiteral("clientErpRejectId"), PartnerRejectNoCaption(), 120),
                      TGridColumn::Text(QStringLiteral("erp_reject_no"), QStringLiteral("退货单号"), 120),
                      TGridColumn::Text(QStringLiteral("detailmemo"), QStringLiteral("备注"), 140),
                      TGridColumn::Link(QStringLiteral("SelfMatch"), QString(), 50),
                      TGridColumn::Text(kStateCaption, QStringLiteral("差错状态"), 70)});
    // Column positions are known once SetDataset has built the columns, so the delegates are set
    // after it.
    const int state = cxgrdList->Model().ColumnOfField(kStateCaption);
    const int link = cxgrdList->Model().ColumnOfField(QStringLiteral("SelfMatch"));
    cxgrdList->View()->setItemDelegateForColumn(state, new TCellColorDelegate(
                                                           [](const QModelIndex& AIndex) {
                                                               // Compares the displayed text, so the wording must
                                                               // match what the loop above writes. The view does
                                                               // not take ownership of a delegate, hence the view
                                                               // is passed as its parent.
                                                               return AIndex.data().toString() ==
                                                                              QStringLiteral("有差错")
                                                                          ? QColor(Qt::red)
                                                                          : QColor();
                                                           },
                                                           cxgrdList->View()));
    cxgrdList->View()->setItemDelegateForColumn(
        link, new TCellColorDelegate([](const QModelIndex&) { return QColor(Qt::blue); }, cxgrdList->View()));
}

// Spares derived forms the check: ShowDetail is called from here with a current record present.
void TfrmPDAReturnTableForm::ShowCurrentDetail() {
    if (FList && !FList->IsEmpty())
        ShowDetail();
}

} // namespace tessaro

namespace tessaro {

// Copies the current record as strings, so the detail form keeps nothing of the list's dataset.
// State is the raw code, not the caption. Without a record ADetail stays as it was.
void TfrmPDAReturnTableForm::PassRow(TfrmPDAReturnDetailBase& ADetail) const {
    if (!FList || FList->IsEmpty())
        return;
    const auto text = [this](const char* AField) {
        return FList->FieldByName(QLatin1String(AField)).AsString();
    };
    ADetail.AckId = text("TempUniqueID");
    ADetail.AckNo = text("Code");
    ADetail.RejectNo = text("erp_reject_no");
    ADetail.PartnerRejectNo = text("clientErpRejectId");
    ADetail.CreateTime = text("create_time");
    ADetail.PartnerName = text("netclient_name");
    ADetail.State = text("state");
    ADetail.OperatorName = text("operator_name");
    ADetail.DetailMemo = text("detailmemo");
}

} // namespace tessaro
