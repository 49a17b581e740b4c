/*
 * Lists the local suppliers and lets the user change their platform joint, stock reporting, green
 * channel and hand match from the cells of the grid. Search loads a dataset, fills its derived
 * texts and binds it; a clicked cell then reaches its handler through CellClicked. The handlers
 * work on the current row and take its state partly from those texts. Joining, cancelling a joint
 * and setting the reporting permission get the platform's answer first, then store the local
 * mapping and finally update the rows in memory.
 */
#include "partners/fmFactoryinfo.h"

#include "boxes/MsgBoxUtils.h"
#include "business/TClientCorvell.h"
#include "business/TFactoryCorvell.h"
#include "database/OtherSetTable.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "fmUpOrLoadFunction.h"
#include "forms/FormGuard.h"
#include "matching/fmBookMatchAgreement.h"
#include "partners/CompanyMapping.h"
#include "partners/fmInPutInvite.h"
#include "partners/fmSelectFactoryByNet.h"
#include "pickers/fmSelectClientByLocal.h"
#include "threads/FormJobThread.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

// Set in FormCreate; as a QPointer it turns null by itself when the form is destroyed, so users
// test it first.
QPointer<TfrmFactoryinfo> frmFactoryinfo;

namespace {

void RefreshAllots() {
    RefreshFormByName(QStringLiteral("frmLoadRation"));
}

// Trims the value, which the state comparisons below rely on: "已开通 " with a trailing blank still
// equals "已开通".
QString Text(const Dataset& AData, const char* AField) {
    return AData.FieldByName(QString::fromLatin1(AField)).AsString().trimmed();
}

// Writes several fields of the current row within a single Edit and Post. The values go in as
// strings, so numeric and boolean fields are set separately elsewhere.
void SetTexts(Dataset& AData, std::initializer_list<std::pair<const char*, QString>> AValues) {
    AData.Edit();
    for (const auto& [field, value] : AValues)
        AData.FieldByName(QString::fromLatin1(field)).SetAsString(value);
    AData.Post();
}

} // namespace

TfrmFactoryinfo::TfrmFactoryinfo(QWidget* AOwner, const QVariant& AParam)
    : TfrmPartnerListBase(AOwner, AParam) {
    setObjectName(QStringLiteral("frmFactoryinfo"));
    setWindowTitle(QStringLiteral("供应商信息"));
    // These three names tell the shared base which columns hold the supplier name, the state and
    // the hidden hand match; they must agree with the fields bound in Search.
    FNameField = QStringLiteral("f_DepartMent");
    FStateField = QStringLiteral("UpState");
    MatchField = QStringLiteral("CancelMatch");
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(6, 6, 6, 6);
    const TPartnerSearchBar bar =
        AddPartnerSearchBar(pnlContent, QStringLiteral("供应商名称"), [this] { Search(); });
    QHBoxLayout* top = bar.Layout;
    edtName = bar.Name;
    edtAddress = bar.Address;
    edtLinkman = bar.Linkman;
    btnSearch = bar.Search;
    // Captioned as the search button beside them: a bare icon does not say which way it sets reporting.
    btnAllow = new QPushButton(QStringLiteral("允许上报"), pnlContent);
    btnAllow->setObjectName(QStringLiteral("btnAllow"));
    btnStop = new QPushButton(QStringLiteral("禁止上报"), pnlContent);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    top->addWidget(btnAllow);
    top->addWidget(btnStop);
    layout->addLayout(top);
    layout->addWidget(cxgrdList, 1);
    connect(btnAllow, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("Allow"), [this] { AllowOrStop(1); }); });
    connect(btnStop, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("Stop"), [this] { AllowOrStop(2); }); });
    // The first load runs from this timer rather than in FormShow, so the window can appear before
    // the query starts. Until then no dataset is bound.
    connect(&tmrGrid, &QTimer::timeout, this, [this] {
        tmrGrid.stop();
        RunGuarded(QStringLiteral("tmrGridTimer"), [this] { Search(true); });
    });
    tmrGrid.setSingleShot(true);
}

TfrmFactoryinfo::~TfrmFactoryinfo() = default;

void TfrmFactoryinfo::FormCreate() {
    TfrmPartnerListBase::FormCreate();
    frmFactoryinfo = this;
}

void TfrmFactoryinfo::FormShow() {
    TfrmPartnerListBase::FormShow();
    tmrGrid.start(100);
}

// With AAll the typed texts are ignored but stay in their fields, so a later plain search applies
// them again.
void TfrmFactoryinfo::Search(bool AAll) {
    const QString condition =
        AAll ? QString()
             : FactorySearchCondition(FactoryBussiness->FactoryInfoFields, edtName->text(),
                                      edtAddress->text(), edtLinkman->text(), CurrentSqlDialect());
    // The new dataset stays local until its derived columns are filled; Bind then takes ownership
    // of it. Filling it first means the grid gets rows that already carry their texts.
    std::unique_ptr<Dataset> data;
    FactoryBussiness->GetLocalFactoryData(data, FScratch, condition);
    SetFactoryRowValues(*data);
    // NetPublish and NetFactory have no caption because their cells act as links. The hidden
    // fields at the end remain bound, and CancelMatch among them is the column that the key chord
    // of the base reveals.
    Bind(std::move(data),
         {TGridColumn::Select(QStringLiteral("IsSelect"), QStringLiteral("选择")),
          TGridColumn::Text(QStringLiteral("f_DepartMent"), QStringLiteral("供应商名称"), 180),
          TGridColumn::Text(QStringLiteral("f_Contact_Man"), QStringLiteral("联系人"), 80),
          TGridColumn::Text(QStringLiteral("f_tel"), QStringLiteral("联系电话"), 110),
          TGridColumn::Text(QStringLiteral("f_Address"), QStringLiteral("联系地址"), 160),
          TGridColumn::Text(QStringLiteral("Memo"), QStringLiteral("上传库存"), 70),
          TGridColumn::Text(QStringLiteral("SelfMatch"), QStringLiteral("绿色通道"), 70),
          TGridColumn::Text(QStringLiteral("UpState"), QStringLiteral("对接状态"), 70),
          TGridColumn::Text(QStringLiteral("NetPublish"), QString(), 80),
          TGridColumn::Text(QStringLiteral("NetFactory"), QString(), 50),
          TGridColumn::Text(QStringLiteral("CancelMatch"), QStringLiteral("匹配"), 60),
          TGridColumn::Text(QStringLiteral("RCompany_Name"), QStringLiteral("对应本地系统供应商"), 140),
          TGridColumn::Text(QStringLiteral("QQ"), QStringLiteral("QQ"), 60),
          TGridColumn::Text(QStringLiteral("f_id"), QStringLiteral("供应商编号"), 60)},
         {"CancelMatch", "RCompany_Name", "QQ", "f_id"});
    // Has to follow Bind, since the pictures are laid over the rows that have just been bound.
    LayQQPictures();
}

// AIds is a comma-separated list and AKind is 1 to allow or 2 to forbid. False covers both an
// action that did not start and a refusal, so callers leave the rows unchanged in either case.
bool TfrmFactoryinfo::PostPermission(const QString& AIds, int AKind) {
    const TFormAction action(this, QStringLiteral("PostPermission"));
    if (!action.Started())
        return false;
    bool accepted = false;
    const TButtonsOff off(this);
    // accepted is captured by reference and returned right after, which requires the job to have
    // ended by then.
    RunFormJob(QStringLiteral("上报权限"), [&] { accepted = UpAllowOrStopFactoryer(nullptr, AIds, AKind); });
    return accepted;
}

// Stores the mapping, then brings the loaded rows in line without a new query. Ids are compared
// trimmed and without case, so for "A1" two rows holding "a1" and "A1 " are both updated. The loop
// leaves the cursor on the first row, not on the row the user clicked.
void TfrmFactoryinfo::ApplyUpSaleData(const QStringList& AIds, bool AAllow) {
    TCompanyMapping::SetUpSaleData(AIds, AAllow);
    Dataset& d = *Data();
    for (d.First(); !d.Eof(); d.Next()) {
        if (!AIds.contains(Text(d, "RCOM_ID"), Qt::CaseInsensitive))
            continue;
        d.Edit();
        // Clears the tick so that a handled supplier is not sent again with the next selection.
        d.FieldByName(QStringLiteral("IsSelect")).SetAsBoolean(false);
        d.FieldByName(QStringLiteral("IsUpSaleData")).SetAsInteger(AAllow ? 1 : 0);
        d.FieldByName(QStringLiteral("Memo"))
            .SetAsString(AAllow ? QStringLiteral("允许") : QStringLiteral("禁止"));
        d.Post();
    }
    d.First();
}

void TfrmFactoryinfo::AllowOrStop(int AKind) {
    // The buttons can be pressed before the first search has bound a dataset.
    if (!Data())
        return;
    const TAllowCheck check = CheckAllowSelection(*Data());
    if (!check.Refusal.isEmpty()) {
        ShowMsgEx(check.Refusal, static_cast<TImgType>(check.Icon), this);
        return;
    }
    // Ids "A1" and "B2" go out as "A1,B2" in one request, so the answer applies to the whole
    // selection.
    if (!PostPermission(check.Ids.join(u','), AKind))
        return;
    ShowMsgEx(AKind == 1 ? QStringLiteral("操作成功。") : QStringLiteral("操作成功"), itIcoOk, this);
    ApplyUpSaleData(check.Ids, AKind == 1);
}

// Switches the current row to the opposite of its IsUpSaleData: a row with 1 asks about
// forbidding, sends kind 2 and is then stored as not allowed; any other value asks about allowing
// and sends kind 1.
void TfrmFactoryinfo::UpSaleDataClick() {
    const QString id = Text(*Data(), "RCOM_ID");
    if (id.isEmpty()) {
        ShowMsgEx(QStringLiteral("请先建立该商家对接关系！"), itIcoQues, this);
        return;
    }
    const bool allowed = Data()->FieldByName(QStringLiteral("IsUpSaleData")).AsInteger() == 1;
    const QString question = allowed ? QStringLiteral("您确认禁止上报此商家库存数据？")
                                     : QStringLiteral("您确认允许上报此商家库存数据？");
    if (!ShowMsgBox(QStringLiteral("提示"), question, QString(), this, itIcoQues))
        return;
    if (PostPermission(id, allowed ? 2 : 1))
        ApplyUpSaleData({id}, !allowed);
}

// Opens or closes the channel depending on the text in SelfMatch, and requires a platform id in
// both cases. Opening goes through the agreement dialog, and a result other than 6 changes
// nothing.
void TfrmFactoryinfo::GreenChannelClick() {
    const QString id = Text(*Data(), "RCOM_ID");
    if (id.isEmpty()) {
        ShowMsgEx(QStringLiteral("请先建立该商家对接关系！"), itIcoExcl, this);
        return;
    }
    if (Text(*Data(), "SelfMatch") == QStringLiteral("已开通")) {
        if (!ShowMsgBox(QStringLiteral("取消绿色通道"), QStringLiteral("是否要取消当前供应商绿色通道？"),
                        QString(), this, itIcoQues))
            return;
        DeleteGreenChannel(id);
        SetTexts(*Data(), {{"SelfMatch", QStringLiteral("未开通 ")}});
        // Reloads with the typed conditions and binds a new dataset, so the current row and
        // references to the old data must not be used afterwards.
        Search();
        return;
    }
    const auto agreement = NewForm<TfrmBookMatchAgreement>(this);
    agreement->SupplierId = id;
    agreement->SupplierName = Data()->FieldByName(QStringLiteral("COMPANY_NAME")).AsString();
    if (agreement->exec() != 6)
        return;
    SetTexts(*Data(), {{"SelfMatch", QStringLiteral("已开通 ")}});
    // Uses the id copied at the start, and is skipped when no main form interface is set.
    if (MainFormFunc)
        MainFormFunc->BookMatchByGreen(id);
    Search();
}

// The text in NetPublish decides the direction: 取消对接 cancels the joint, anything else asks for an
// invite code. Both ids are copied up front because the row's fields are rewritten later.
void TfrmFactoryinfo::JointClick() {
    const TFormAction action(this, QStringLiteral("JointClick"));
    if (!action.Started())
        return;
    const QString localId = Text(*Data(), "f_id");
    const QString netId = Text(*Data(), "RCOM_ID");
    if (Text(*Data(), "NetPublish") == QStringLiteral("取消对接")) {
        if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("是否要取消当前供应商的对接关系？"), QString(),
                        this, itIcoQues))
            return;
        bool cancelled = false;
        QStringList codes;
        {
            // The inner block ends the buttons-off state before the message boxes below appear.
            const TButtonsOff off(this);
            RunFormJob(QStringLiteral("取消对接"),
                       [&] { cancelled = ClientBussiness->CancelJoin(netId, ctFactory, false, codes); });
        }
        // A refusal by the platform stops here, before the local mapping or the row is touched.
        if (!cancelled) {
            ShowMsgEx(CancelJoinFailureText(codes, false), itIcoExcl, this);
            return;
        }
        if (!RunGuarded(QStringLiteral("CancelMatch"),
                        [&] { TCompanyMapping::CancelSupplier(localId, netId); })) {
            ShowMsgEx(QStringLiteral("取消匹配失败！"), itIcoExcl, this);
            return;
        }
        // Updates the row in place instead of reloading. The empty RCOM_ID makes the reporting and
        // green channel links refuse the row, and the new NetPublish text sends the next click
        // down the joining path.
        SetTexts(*Data(), {{"CancelMatch", QStringLiteral("未匹配 ")},
                           {"RCompany_Name", QString()},
                           {"RCOM_ID", QString()},
                           {"Memo", QString()},
                           {"QQ", QString()},
                           {"UpState", QStringLiteral("未对接")},
                           {"NetPublish", QStringLiteral("输入邀请码")}});
        ShowMsgEx(QStringLiteral("取消对接成功。"), itIcoOk, this);
        return;
    }
    TCompanyInfo local;
    local.companyName = Data()->FieldByName(QStringLiteral("f_DepartMent")).AsString();
    local.address = Data()->FieldByName(QStringLiteral("f_Address")).AsString();
    local.linkman = Data()->FieldByName(QStringLiteral("f_Contact_Man")).AsString();
    local.telephone = Data()->FieldByName(QStringLiteral("f_tel")).AsString();
    const auto invite = NewForm<TfrmInPutInvite>(this);
    // The dialog keeps a pointer, so local is declared before it and outlives it.
    invite->LocalSupplier = &local;
    if (invite->exec() != 6)
        return;
    const QString id = invite->NetCompanyId;
    const QString name = invite->NetCompanyName;
    // The row is changed after the mapping has been stored; if storing fails, the grid keeps its
    // former state.
    if (!RunGuarded(QStringLiteral("InPutInvite"), [&] { TCompanyMapping::JoinSupplier(localId, id, name); }))
        return;
    // LCOM_ID receives the supplier's own f_id and RCOM_ID the platform id from the dialog. With
    // 取消对接 in NetPublish the next click on this cell offers to cancel.
    SetTexts(*Data(), {{"RCOM_ID", id},
                       {"LCOM_ID", localId},
                       {"CancelMatch", QStringLiteral("已匹配")},
                       {"Memo", QStringLiteral("允许")},
                       {"UpState", QStringLiteral("已对接")},
                       {"NetPublish", QStringLiteral("取消对接")}});
    RefreshAllots();
}

// Changes the local mapping without asking the platform to cancel a joint, unlike JointClick. The
// text in CancelMatch chooses between removing the match and picking a supplier.
void TfrmFactoryinfo::MatchClick() {
    const QString localId = Text(*Data(), "f_id");
    const QString netId = Text(*Data(), "RCOM_ID");
    if (Text(*Data(), "CancelMatch") == QStringLiteral("已匹配")) {
        if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("是否要取消当前供应商的匹配关系？"), QString(),
                        this, itIcoQues))
            return;
        if (!RunGuarded(QStringLiteral("CancelMatch"),
                        [&] { TCompanyMapping::CancelSupplier(localId, netId); }))
            ShowMsgEx(QStringLiteral("取消匹配失败！"), itIcoExcl, this);
        // Reloads after a failure as well, so the grid shows what is actually stored.
        Search();
        return;
    }
    QString id, name;
    // A result of 1 also refreshes the allotment form; the reload and the main window's recount
    // follow whatever the picker returned.
    if (OpenSelectFactoryByNet(this, 2, id, name, localId, Text(*Data(), "f_DepartMent"), netId) == 1)
        RefreshAllots();
    Search();
    SendToMainForm(WM_RECOUNT_SUPPLIER_NOMATCH);
}

// Maps the clicked field to its action, ignoring case; fields not named here do nothing. The
// handlers use Data() without a null test, since a cell can be clicked only when a dataset is
// bound. CancelMatch is reachable once its hidden column is shown.
void TfrmFactoryinfo::CellClicked(const QString& AField) {
    const auto is = [&AField](const char* AName) {
        return AField.compare(QString::fromLatin1(AName), Qt::CaseInsensitive) == 0;
    };
    if (is("f_DepartMent"))
        ShowCompanyPage();
    else if (is("Memo"))
        UpSaleDataClick();
    else if (is("SelfMatch"))
        GreenChannelClick();
    else if (is("NetPublish"))
        JointClick();
    else if (is("NetFactory"))
        ShowJointDetail(true, QString());
    else if (is("CancelMatch"))
        MatchClick();
}

// A refresh request reloads the full list, leaving out the typed conditions, and counts as handled
// even when the reload is skipped. Other messages go on to the base.
qintptr TfrmFactoryinfo::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_REFRESH_DATA) {
        // While the local picker is open the request is dropped; the next search shows the current state.
        if (!frmSelectClientByLocal)
            RunGuarded(QStringLiteral("Search"), [this] { Search(true); });
        return 0;
    }
    return TfrmPartnerListBase::WndProc(AMessage);
}

} // namespace tessaro
