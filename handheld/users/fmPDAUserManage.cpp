/*
 * Lists the handheld users matching a name and lets them be added, edited, deleted or given new
 * passwords. A search fills FData with a copy of the query result plus a caption column, and the
 * grid shows that dataset without owning it. Ticks are kept in the same dataset, from which the
 * password and delete actions gather the user ids. Adding, editing and a confirmed deletion end in
 * a new search, so the list is read again from PDAUserAccess.
 */
#include "users/fmPDAUserManage.h"

#include "TickedRows.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "forms/ActionBar.h"
#include "handheld/PDAUserAccessUtils.h"
#include "plans/RejectPlanRules.h"
#include "users/fmPDAAddUser.h"
#include "users/fmReSetPassWord.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmPDAUserManage> frmPDAUserManage;

namespace {
const QString kLink = QStringLiteral("EditCaption");
const QString kUserId = QStringLiteral("user_id");
} // namespace

TfrmPDAUserManage::TfrmPDAUserManage(QWidget* AOwner, const QVariant& AParam)
    : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmPDAUserManage"));
    setWindowTitle(QStringLiteral("PDA用户管理"));
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(8, 8, 8, 4);
    auto* filters = new QHBoxLayout();
    filters->addWidget(new QLabel(QStringLiteral("PDA用户名"), pnlContent));
    edtUserName = new QLineEdit(pnlContent);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    filters->addWidget(edtUserName);
    btnSearch = new QPushButton(QStringLiteral("查询"), pnlContent);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    filters->addWidget(btnSearch);
    filters->addStretch(1);
    layout->addLayout(filters);
    auto* actions = new QHBoxLayout();
    const TActionBar bar(pnlContent, actions);
    chkAll = bar.CheckAll(QStringLiteral("chkAll"));
    bar.Stretch();
    btnAdd = bar.Button(QStringLiteral("btnAdd"), QStringLiteral("+新增PDA用户"));
    btnPassWord = bar.Button(QStringLiteral("btnPassWord"), QStringLiteral("更改密码"));
    btnDelete = bar.Button(QStringLiteral("btnDelete"), QStringLiteral("删除"));
    layout->addLayout(actions);
    cxgrdUser = new TQVGrid(pnlContent);
    cxgrdUser->setObjectName(QStringLiteral("cxgrdUser"));
    layout->addWidget(cxgrdUser, 1);
    // The whole result goes into the grid at once, so the base form's pnlPage stays hidden.
    pnlPage->hide();
    connect(edtUserName, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(chkAll, &QCheckBox::clicked, this, [this] { chkAllClick(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnPassWord, &QPushButton::clicked, this, [this] { btnPassWordClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(cxgrdUser->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        // The column is looked up at each click because the columns are only set by the search.
        // Clicks in other columns open nothing.
        if (AIndex.isValid() && AIndex.column() == cxgrdUser->Model().ColumnOfField(kLink))
            EditUser(AIndex.row());
    });
}

TfrmPDAUserManage::~TfrmPDAUserManage() {
    // FData is destroyed before the base class deletes the child grid, so the grid must let go of
    // it first.
    cxgrdUser->SetDataset(nullptr);
}

void TfrmPDAUserManage::FormShow() {
    TfrmTableForm::FormShow();
    btnSearchClick();
}

void TfrmPDAUserManage::btnSearchClick() {
    if (!PDAUserAccess)
        return;
    std::unique_ptr<Dataset> users;
    PDAUserAccess->PDAGetUserManage(users, edtUserName->text().trimmed(), QString());
    // The grid still points to the old FData, which the assignment below frees; detaching first
    // keeps it from reading freed rows.
    cxgrdUser->SetDataset(nullptr);
    if (!users)
        return;
    // A display column for the link caption; nothing of it is saved.
    FData = plan::CopyWithCaptions(*users, {kLink});
    for (FData->First(); !FData->Eof(); FData->Next()) {
        FData->Edit();
        FData->FieldByName(kLink).SetAsString(QStringLiteral("编辑"));
        FData->Post();
    }
    plan::ClearNullSelection(*FData);
    // The loop left the dataset past its last record; the grid is to start at the first.
    FData->First();
    cxgrdUser->SetDataset(
        FData.get(), {TGridColumn::Select(QStringLiteral("IsSelect")),
                      TGridColumn::Text(QStringLiteral("real_user_name"), QStringLiteral("PDA用户名"), 220),
                      TGridColumn::Link(kLink, QString(), 60)});
}

void TfrmPDAUserManage::chkAllClick() {
    if (FData)
        plan::SetAllSelected(*FData, chkAll->isChecked());
}

void TfrmPDAUserManage::btnAddClick() {
    auto dialog = NewForm<TfrmPDAAddUser>(this);
    dialog->exec();
    // Reloads after a cancel too; the dialog's result is not looked at.
    btnSearchClick();
}

void TfrmPDAUserManage::EditUser(int ARow) {
    // The grid row is used as the record index, so both must keep the same order; rows outside 0
    // to RecordCount - 1 are ignored.
    if (!FData || ARow < 0 || ARow >= FData->RecordCount())
        return;
    const auto value = [this, ARow](const char* AField) {
        return FData->ValueAt(ARow, FData->FieldIndex(QLatin1String(AField))).toString().trimmed();
    };
    auto dialog = NewForm<TfrmPDAAddUser>(this);
    dialog->SetEditUser(value("user_id"), value("erp_user_id"), value("real_user_name"));
    dialog->exec();
    btnSearchClick();
}

void TfrmPDAUserManage::btnPassWordClick() {
    // Before a successful search there is no dataset, which ends in the same message as no ticked
    // row.
    const QString ids = FData ? QuotedIdList(TickedIds(*FData, kUserId)) : QString();
    if (ids.isEmpty()) {
        ShowMsgEx(QStringLiteral("请选择要修改密码的用户!"), itIcoExcl, this);
        return;
    }
    auto dialog = NewForm<TfrmPDAReSetPassWord>(this);
    dialog->UserIds = ids;
    dialog->exec();
}

void TfrmPDAUserManage::btnDeleteClick() {
    const QString ids = FData ? QuotedIdList(TickedIds(*FData, kUserId)) : QString();
    if (ids.isEmpty()) {
        ShowMsgEx(QStringLiteral("请选择要删除的PDA用户!"), itIcoExcl, this);
        return;
    }
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("确定删除所选择的PDA用户？"), QString(), this))
        return;
    bool done = false;
    try {
        // A missing access object, a false result and an exception all end in the same failure
        // message.
        done = PDAUserAccess && PDAUserAccess->PDADeleteUserInfo(ids);
    } catch (const std::exception&) {
        done = false;
    }
    ShowMsgEx(done ? QStringLiteral("删除成功。") : QStringLiteral("删除失败。"), done ? itIcoOk : itIcoExcl,
              this);
    // Runs after a failure as well, so the grid shows the users as now stored. Declining the
    // question above skips it and keeps the ticks.
    btnSearchClick();
}

} // namespace tessaro
