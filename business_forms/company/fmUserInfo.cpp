/*
 * Lists the company's users and runs the actions on them. Reload is the centre: it fetches by
 * FCondition, writes the link texts into the rows, collects the administrators' ids in FAdminIds
 * and hands the dataset to FData and the grid. Row actions place FData's cursor with GoToRow and
 * read the record there, while deleting and changing passwords work on the ticked rows. A
 * successful add, edit, state change, grant or deletion ends in a Reload, which frees the old
 * dataset, so nothing read by reference from FData may be used after it.
 */
#include "company/fmUserInfo.h"

#include "Definition.h"
#include "TickedRows.h"
#include "base/AccessManagerGlobals.h"
#include "base/BaseAccessUtils.h"
#include "boxes/MsgBoxUtils.h"
#include "company/DistributeRules.h"
#include "company/UserEditorRules.h"
#include "company/UserMangerAccessUtils.h"
#include "company/fmAddUser.h"
#include "company/fmDistributeClient.h"
#include "forms/ActionBar.h"
#include "forms/FormGuard.h"
#include "grid/CellColorDelegate.h"
#include "grid/QVGrid.h"
#include "threads/FormJobThread.h"
#include "users/fmReSetPassWord.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmUserInfo> frmUserInfo;

namespace {

const QString kSelect = QStringLiteral("IsSelect");
const QString kUserId = QStringLiteral("UserID");
// These three dataset fields carry link captions: Reload overwrites them, and the click handler
// tells the actions apart by their names.
const QString kEdit = QStringLiteral("SelfMatch");
const QString kState = QStringLiteral("UpState");
const QString kGrant = QStringLiteral("Memo");

// Reads the current record, so the cursor has to be placed first.
QString Value(const Dataset& AData, const QString& AField) {
    return AData.FieldByName(AField).AsString().trimmed();
}

} // namespace

TfrmUserInfo::TfrmUserInfo(QWidget* AOwner, const QVariant& AParam) : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmUserInfo"));
    setWindowTitle(QStringLiteral("用户管理"));
    pnlPage->hide();
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(8, 8, 8, 4);
    auto* filters = new QHBoxLayout;
    const auto field = [&](const QString& ACaption, const QString& AName) {
        filters->addWidget(new QLabel(ACaption, pnlContent));
        auto* edit = new QLineEdit(pnlContent);
        edit->setObjectName(AName);
        filters->addWidget(edit);
        connect(edit, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
        return edit;
    };
    cxedtUserName = field(QStringLiteral("登录名"), QStringLiteral("cxedtUserName"));
    cxedtUserChName = field(QStringLiteral("姓名"), QStringLiteral("cxedtUserChName"));
    btnSearch = new QPushButton(QStringLiteral("查询"), pnlContent);
    FormUI().LoadSkinButtonFile(btnSearch, QStringLiteral("Public/search.png"),
                                QStringLiteral("Public/SearchFocuse.png"));
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    filters->addWidget(btnSearch);
    filters->addStretch(1);
    layout->addLayout(filters);
    cxgrdUser = new TQVGrid(pnlContent);
    cxgrdUser->setObjectName(QStringLiteral("cxgrdUser"));
    layout->addWidget(cxgrdUser, 1);
    auto* actions = new QHBoxLayout;
    const TActionBar bar(pnlContent, actions);
    chkAll = bar.CheckAll(QStringLiteral("chkAll"));
    bar.Stretch();
    btnAdd = bar.Button(QStringLiteral("btnAdd"), QStringLiteral("+ 新增用户"));
    btnPassWord = bar.Button(QStringLiteral("btnPassWord"), QStringLiteral("更改密码"));
    btnDelete = bar.Button(QStringLiteral("btnDelete"), QStringLiteral("删除"));
    FormUI().LoadSkinButtonFile(btnAdd, QStringLiteral("Table/User/AddUser.png"),
                                QStringLiteral("Table/User/AddUserFocuse.png"));
    FormUI().LoadSkinButtonFile(btnPassWord, QStringLiteral("Table/User/ChangePass.png"),
                                QStringLiteral("Table/User/ChangePassFocuse.png"));
    FormUI().LoadSkinButton(btnDelete, itPubDelete, itPubDeleteFocuse);
    layout->addLayout(actions);

    tmrLoad.setSingleShot(true);
    tmrLoad.setInterval(100);
    // The first load is an ordinary search with whatever the two name boxes hold.
    connect(&tmrLoad, &QTimer::timeout, this, [this] { btnSearchClick(); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    // Uses clicked, which setChecked does not emit, so Reload can clear the box without running
    // chkAllClick.
    connect(chkAll, &QCheckBox::clicked, this, [this] { chkAllClick(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnPassWord, &QPushButton::clicked, this, [this] { btnPassWordClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(cxgrdUser->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        if (!AIndex.isValid() || !FData)
            return;
        // Translates the grid column into a dataset field; a column without a field gives a
        // negative index and is ignored.
        const int field = cxgrdUser->Model().FieldIndexOf(AIndex.column());
        if (field < 0)
            return;
        // Name and row are copied out before an action starts, because the action may reload and
        // replace both the dataset and the model behind AIndex.
        const QString name = FData->Fields(field).FieldName();
        const int row = AIndex.row();
        RunGuarded(QStringLiteral("cxgrdUserCellClick"), [&] {
            if (name.compare(kEdit, Qt::CaseInsensitive) == 0)
                EditUser(row);
            else if (name.compare(kState, Qt::CaseInsensitive) == 0)
                StopOrRestore(row);
            else if (name.compare(kGrant, Qt::CaseInsensitive) == 0)
                GrantClients(row);
        });
    });
}

// FData is destroyed before the base class deletes the child widgets, so the grid has to drop its
// pointer here.
TfrmUserInfo::~TfrmUserInfo() {
    cxgrdUser->SetDataset(nullptr);
}

void TfrmUserInfo::FormShow() {
    TfrmTableForm::FormShow();
    FCondition.UserName.clear();
    FCondition.RealName.clear();
    FCondition.PageNo = QStringLiteral("1");
    // Set only here; btnSearchClick renews the page number and both names but keeps this size.
    FCondition.PageSize = QStringLiteral("15");
    tmrLoad.start();
}

void TfrmUserInfo::FormDestroy() {
    // Keeps a pending first load from starting after the form has been taken down.
    tmrLoad.stop();
    TfrmTableForm::FormDestroy();
}

// Starts again from page 1 with the names as typed, trimmed; blank boxes become empty conditions.
void TfrmUserInfo::btnSearchClick() {
    btnSearch->setEnabled(false);
    FCondition.PageNo = QStringLiteral("1");
    FCondition.UserName = cxedtUserName->text().trimmed();
    FCondition.RealName = cxedtUserChName->text().trimmed();
    RunGuarded(QStringLiteral("btnSearchClick"), [this] { Reload(); });
    btnSearch->setEnabled(true);
}

// Prepares the new dataset completely while it is still local, then swaps it in. If users stays
// null, the grid ends up detached, FData null and FAdminIds empty.
void TfrmUserInfo::Reload() {
    std::unique_ptr<Dataset> users;
    // The job reads this copy, so it does not depend on FCondition while it runs.
    const TUserCondition condition = FCondition;
    RunJob(QStringLiteral("查询用户信息"), [&] {
        UserManagerAccess->IniUserData(users);
        if (users)
            UserManagerAccess->QueryUserInfo(*users, condition);
    });
    // Rebuilt on every reload: a user demoted on the platform becomes deletable.
    FAdminIds.clear();
    if (users) {
        for (users->First(); !users->Eof(); users->Next()) {
            const bool admin = distribute::FlagOn(Value(*users, QStringLiteral("IsAdmin")));
            users->Edit();
            users->FieldByName(kEdit).SetAsString(QStringLiteral("编辑"));
            // Offers the opposite of the present state: UserStatus "1" gives "停用", any other value
            // "恢复". Administrators get no caption, matching StopOrRestore, which ignores clicks on
            // their rows.
            if (!admin)
                users->FieldByName(kState).SetAsString(Value(*users, QStringLiteral("UserStatus")) == u"1"
                                                           ? QStringLiteral("停用")
                                                           : QStringLiteral("恢复"));
            users->FieldByName(kGrant).SetAsString(QStringLiteral("分配客户"));
            users->FieldByName(kSelect).SetAsBoolean(false);
            users->Post();
            // StopOrRestore and btnDeleteClick check against this list.
            if (admin)
                FAdminIds << Value(*users, kUserId);
        }
        users->First();
    }
    // Must come before the assignment to FData, which frees the dataset the grid was showing.
    cxgrdUser->SetDataset(nullptr);
    FData = std::move(users);
    // The new rows all start unticked, so the box has to follow.
    chkAll->setChecked(false);
    BindGrid();
}

void TfrmUserInfo::BindGrid() {
    if (!FData)
        return;
    cxgrdUser->SetDataset(FData.get(),
                          {TGridColumn::Select(kSelect),
                           TGridColumn::Text(QStringLiteral("UserName"), QStringLiteral("登录名"), 140),
                           TGridColumn::Text(QStringLiteral("RealName"), QStringLiteral("姓名"), 140),
                           TGridColumn::Text(QStringLiteral("roleIds"), QStringLiteral("角色"), 100),
                           TGridColumn::Text(QStringLiteral("UserStatus"), QStringLiteral("用户状态")),
                           TGridColumn::Text(QStringLiteral("isOnline"), QStringLiteral("在线状态")),
                           TGridColumn::Link(kEdit, QString(), 50), TGridColumn::Link(kState, QString(), 50),
                           TGridColumn::Link(kGrant, QString(), 70)});
    QTableView* view = cxgrdUser->View();
    const auto column = [this](const QString& AField) { return cxgrdUser->Model().ColumnOfField(AField); };
    // Column settings go by field name and have to follow SetDataset, which defines the columns.
    view->setColumnHidden(column(QStringLiteral("roleIds")), true);
    // Retail stores get no client grant link.
    view->setColumnHidden(column(kGrant), IsRetailStore(LogInInfo.companyType));
    // "正常"/"停止" and "在线"/"离线" in place of the flags; an empty flag shows nothing.
    const auto flagText = [this, view, &column](const QString& AField, const QString& AOn,
                                                const QString& AOff) {
        // The delegate's parent is the view, since setItemDelegateForColumn takes no ownership.
        // The invalid QColor sets no colour of its own.
        auto* delegate = new TCellColorDelegate([](const QModelIndex&) { return QColor(); }, view);
        // Runs later, when cells are drawn, so the strings are captured by copy. FData is looked
        // up at that moment and must still be the dataset the grid shows.
        delegate->SetTextRule([this, AField, AOn, AOff](const QModelIndex& AIndex) {
            const QString v = FData->ValueAt(AIndex.row(), FData->FieldIndex(AField)).toString().trimmed();
            // "1" gives AOn, an empty value gives no text, and everything else, such as "0", gives
            // AOff.
            return v.isEmpty() ? QString() : v == u"1" ? AOn : AOff;
        });
        view->setItemDelegateForColumn(column(AField), delegate);
    };
    flagText(QStringLiteral("UserStatus"), QStringLiteral("正常"), QStringLiteral("停止"));
    flagText(QStringLiteral("isOnline"), QStringLiteral("在线"), QStringLiteral("离线"));
    for (const QString& link : {kEdit, kState, kGrant})
        view->setItemDelegateForColumn(
            column(link), new TCellColorDelegate([](const QModelIndex&) { return QColor(0, 0, 238); }, view));
}

// Places the cursor on a 0-based grid row; records count from 1, so row 4 becomes record 5.
// Returns false without moving when there is no data or the row is out of range, and callers must
// then stop.
bool TfrmUserInfo::GoToRow(int ARow) {
    if (!FData || ARow < 0 || ARow >= FData->RecordCount())
        return false;
    FData->SetRecNo(ARow + 1);
    return true;
}

// Runs a platform call with the buttons off and the wait display on. Callers capture locals by
// reference and read them straight afterwards, so the job has to be finished when this returns. A
// job that is not started leaves those locals as they were.
void TfrmUserInfo::RunJob(const QString& ACaption, const std::function<void()>& AJob) {
    // The same job twice at once would send twice; other jobs of the form may nest.
    const TFormAction action(this, ACaption);
    if (!action.Started())
        return;
    const TButtonsOff off(this);
    WaitShow(0);
    try {
        RunFormJob(ACaption, AJob);
    } catch (...) {
        // The wait display is taken down on this path too, before the exception goes on to the
        // caller.
        WaitHide();
        throw;
    }
    WaitHide();
}

// Compares without regard to case and trims only the logged-in id; callers pass AUserId already
// trimmed.
bool TfrmUserInfo::IsSelf(const QString& AUserId) const {
    return AUserId.compare(LogInInfo.userId.trimmed(), Qt::CaseInsensitive) == 0;
}

// Writes the box's state into the select field of each loaded row, which is where TickedIds later
// looks.
void TfrmUserInfo::chkAllClick() {
    if (!FData)
        return;
    const bool on = chkAll->isChecked();
    // Holds back updates of attached views during the loop; it must be paired with EnableControls
    // below.
    FData->DisableControls();
    for (FData->First(); !FData->Eof(); FData->Next()) {
        FData->Edit();
        FData->FieldByName(kSelect).SetAsBoolean(on);
        FData->Post();
    }
    // The loop leaves the cursor past the last row, so it is put back on the first.
    FData->First();
    FData->EnableControls();
}

void TfrmUserInfo::btnAddClick() {
    const auto editor = NewForm<TfrmAddUser>(this);
    editor->ShowType = usereditor::stAdd;
    // Result 6 means the editor saved; any other result leaves the list as it is.
    if (editor->exec() == 6)
        Reload();
}

void TfrmUserInfo::EditUser(int ARow) {
    if (!GoToRow(ARow))
        return;
    const auto editor = NewForm<TfrmAddUser>(this);
    editor->ShowType = usereditor::stEdit;
    // The editor borrows FData instead of copying it, so the dataset must stay alive while exec
    // runs; Reload replaces it only after that.
    editor->SourceData = FData.get();
    editor->UserID = Value(*FData, kUserId);
    if (editor->exec() == 6)
        Reload();
}

// Switches a user between active and stopped, then reloads so that the link caption turns round.
// Administrators' rows are passed over silently, and the user's own account is refused with a
// message.
void TfrmUserInfo::StopOrRestore(int ARow) {
    if (!GoToRow(ARow) || distribute::FlagOn(Value(*FData, QStringLiteral("IsAdmin"))))
        return;
    const QString id = Value(*FData, kUserId);
    if (FAdminIds.contains(id)) {
        ShowMsgEx(QStringLiteral("管理员不能停用！"), itIcoExcl, this);
        return;
    }
    if (IsSelf(id)) {
        ShowMsgEx(QStringLiteral("不能停用自己！"), itIcoExcl, this);
        return;
    }
    // The same test as for the caption in Reload: status "1" sends "0" to stop the user, anything
    // else, even an empty status, sends "1" to restore.
    const bool restore = Value(*FData, QStringLiteral("UserStatus")) != u"1";
    const QString status = restore ? QStringLiteral("1") : QStringLiteral("0");
    const QString action = restore ? QStringLiteral("恢复") : QStringLiteral("停用");
    // Stays false when RunJob does not start the job, which is then reported as a failure.
    bool done = false;
    RunJob(QStringLiteral("更新用户状态"), [&] { done = UserManagerAccess->UpdateUserState(id, status); });
    if (!done) {
        ShowMsgEx(action + QStringLiteral("失败。"), itIcoExcl, this);
        return;
    }
    ShowMsgEx(action + QStringLiteral("成功。"), itIcoOk, this);
    Reload();
}

void TfrmUserInfo::GrantClients(int ARow) {
    if (!GoToRow(ARow))
        return;
    const auto dialog = NewForm<TfrmDistributeClient>(this);
    // Both values have to be in place before exec, since the dialog reads the grant flag in its
    // FormShow and the user id when it loads.
    dialog->UserID = Value(*FData, kUserId);
    dialog->IsGrantedAll = Value(*FData, QStringLiteral("IsGrantedAll"));
    if (dialog->exec() == 6)
        Reload();
}

// Deletes the ticked users in one call, after the confirmation and after a check of each id.
void TfrmUserInfo::btnDeleteClick() {
    const QString ids = FData ? TickedIds(*FData, kUserId, kSelect, TIdText::AsStored).join(u',') : QString();
    if (ids.isEmpty()) {
        ShowMsgEx(QStringLiteral("\r\n  请选择要删除的用户！"), itIcoExcl, this);
        return;
    }
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("\r\n  确认删除所选用户？"), QString(), this,
                    itIcoQues))
        return;
    // All ids are checked before anything is sent, so one forbidden id stops the whole deletion:
    // with "7,12" ticked and 12 an administrator, 7 is not deleted either.
    for (const QString& raw : ids.split(u',')) {
        const QString id = raw.trimmed();
        if (FAdminIds.contains(id)) {
            ShowMsgEx(QStringLiteral("\r\n  管理员不能删除！"), itIcoExcl, this);
            return;
        }
        if (IsSelf(id)) {
            ShowMsgEx(QStringLiteral("\r\n  不能删除自己！"), itIcoExcl, this);
            return;
        }
    }
    bool done = false;
    RunJob(QStringLiteral("删除用户信息"), [&] { done = UserManagerAccess->DeleteData(ids); });
    // Without a success there is no message here and the list keeps its ticks.
    if (!done)
        return;
    ShowMsgEx(QStringLiteral("\r\n  删除成功。"), itIcoOk, this);
    Reload();
}

// Hands the ticked ids to the dialog as one comma-separated text, so several users can be handled
// at once. The list is not reloaded afterwards, so the ticks remain.
void TfrmUserInfo::btnPassWordClick() {
    const QString ids = FData ? TickedIds(*FData, kUserId, kSelect, TIdText::AsStored).join(u',') : QString();
    if (ids.isEmpty()) {
        ShowMsgEx(QStringLiteral("\r\n  请选择要更改密码的用户！"), itIcoExcl, this);
        return;
    }
    const auto dialog = NewForm<TfrmReSetPassWord>(this);
    dialog->UserIds = ids;
    dialog->exec();
}

} // namespace tessaro
