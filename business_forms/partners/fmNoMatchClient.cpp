/*
 * Lists the local clients with their joint and match state and lets the user match them, cancel a
 * match or cancel a joint. After the form is shown, a timer runs the first Search and then fills
 * the province box. Search turns the filter controls into a condition and replaces the whole
 * dataset, so code that needs a row afterwards must keep its ids and locate it again. Cell clicks
 * are handled by field name in CellClicked, and refresh messages arrive in WndProc, which
 * postpones them while the local client picker is open.
 */
#include "partners/fmNoMatchClient.h"

#include "boxes/MsgBoxUtils.h"
#include "business/BaseInfoUtils.h"
#include "business/TClientCorvell.h"
#include "database/uDBUtils.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "forms/ActionBar.h"
#include "forms/FormGuard.h"
#include "partners/CompanyMapping.h"
#include "partners/fmSelectClientByNet.h"
#include "pickers/fmSelectClientByLocal.h"
#include "threads/FormJobThread.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

// Set in FormCreate, not in the constructor, and null again once the form is destroyed.
QPointer<TfrmNoMatchClient> frmNoMatchClient;

namespace {

// A new match also concerns these two download forms, so SelfMatchClick has them refreshed.
void RefreshDownloads() {
    RefreshFormByName(QStringLiteral("frmLoadOrder"));
    RefreshFormByName(QStringLiteral("frmLoadTH"));
}

} // namespace

TfrmNoMatchClient::TfrmNoMatchClient(QWidget* AOwner, const QVariant& AParam)
    : TfrmPartnerListBase(AOwner, AParam) {
    setObjectName(QStringLiteral("frmNoMatchClient"));
    setWindowTitle(QStringLiteral("客户基本信息"));
    // These three names recur as columns in Search, and SelfMatch is also read and written by the
    // click handlers, so a renamed field must change everywhere.
    FNameField = QStringLiteral("c_department");
    FStateField = QStringLiteral("UpState");
    MatchField = QStringLiteral("SelfMatch");
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(6, 6, 6, 6);
    const TPartnerSearchBar bar =
        AddPartnerSearchBar(pnlContent, QStringLiteral("客户名称"), [this] { Search(); });
    QHBoxLayout* top = bar.Layout;
    edtName = bar.Name;
    edtAddress = bar.Address;
    edtLinkman = bar.Linkman;
    btnSearch = bar.Search;
    // Inserting at count() - 1 keeps the bar's last item at the end. With 8 items the label goes
    // to position 7; the count is then 9, so the combo box goes to 8, right behind its label.
    top->insertWidget(top->count() - 1, new QLabel(QStringLiteral("省"), pnlContent));
    cbProvince = new QComboBox(pnlContent);
    cbProvince->setObjectName(QStringLiteral("cbProvince"));
    top->insertWidget(top->count() - 1, cbProvince);
    top->insertWidget(top->count() - 1, new QLabel(QStringLiteral("市"), pnlContent));
    cbCity = new QComboBox(pnlContent);
    cbCity->setObjectName(QStringLiteral("cbCity"));
    top->insertWidget(top->count() - 1, cbCity);
    chkUnjoined = new QCheckBox(QStringLiteral("未对接客户"), pnlContent);
    chkUnjoined->setObjectName(QStringLiteral("chkUnjoined"));
    top->insertWidget(top->count() - 1, chkUnjoined);
    layout->addLayout(top);
    layout->addWidget(cxgrdList, 1);
    auto* bottom = new QHBoxLayout();
    const TActionBar bottomRow(pnlContent, bottom);
    chkAll = bottomRow.CheckAll(QStringLiteral("chkAll"));
    btnCancelJoin = bottomRow.Button("btnCancelJoin", QStringLiteral("取消对接"));
    btnExport = new QPushButton(QStringLiteral("导出"), pnlContent);
    btnCreateCode = new QPushButton(QStringLiteral("生成邀请码"), pnlContent);
    bottom->addWidget(btnExport);
    bottom->addWidget(btnCreateCode);
    bottom->addStretch(1);
    lblInvite = new QLabel(QStringLiteral("邀请码设置请点击此处!"), pnlContent);
    lblInvite->setObjectName(QStringLiteral("lblInvite"));
    lblInvite->setCursor(Qt::PointingHandCursor);
    lblInvite->setStyleSheet(
        QStringLiteral("QLabel { color: blue; } QLabel:hover { text-decoration: underline; }"));
    // QLabel has no clicked signal, so eventFilter catches the mouse release.
    lblInvite->installEventFilter(this);
    bottom->addWidget(lblInvite);
    layout->addLayout(bottom);
    // activated fires for a choice by the user, not when code changes the box. Filling it in
    // tmrLoadTimer therefore does not call cbProvinceChange.
    connect(cbProvince, &QComboBox::activated, this, [this](int AIndex) { cbProvinceChange(AIndex); });
    connect(chkAll, &QCheckBox::clicked, this, [this](bool AChecked) { SelectAll(AChecked); });
    connect(btnCancelJoin, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnCancelJoinClick"), [this] { btnCancelJoinClick(); }); });
    tmrLoad.setSingleShot(true);
    connect(&tmrLoad, &QTimer::timeout, this,
            [this] { RunGuarded(QStringLiteral("tmrLoadTimer"), [this] { tmrLoadTimer(); }); });
}

TfrmNoMatchClient::~TfrmNoMatchClient() = default;

void TfrmNoMatchClient::FormCreate() {
    TfrmPartnerListBase::FormCreate();
    frmNoMatchClient = this;
}

void TfrmNoMatchClient::FormShow() {
    TfrmPartnerListBase::FormShow();
    // Hidden after the base class has done its own showing, and again on each later show.
    btnExport->hide();
    btnCreateCode->hide();
    tmrLoad.start(500);
}

// On the first load Search runs before the boxes are filled, so neither province nor city narrows
// that list.
void TfrmNoMatchClient::tmrLoadTimer() {
    tmrLoad.stop();
    Search();
    FProvinceIds.clear();
    FProvinceNames.clear();
    if (ProvinceBussiness)
        ProvinceBussiness->GetProvinceInfo(FProvinceIds, FProvinceNames);
    cbProvince->clear();
    // The blank first entry means no province and shifts the list by one: box index 1 belongs to
    // FProvinceIds[0].
    cbProvince->addItem(QString());
    cbProvince->addItems(FProvinceNames);
    cbProvince->setCurrentIndex(-1);
    cbCity->clear();
}

// Reloads the cities for the chosen province; index 3 uses FProvinceIds[2]. The old cities are
// cleared first, so choosing the blank entry leaves the city box empty and its ids gone.
void TfrmNoMatchClient::cbProvinceChange(int AIndex) {
    FCityIds.clear();
    FCityNames.clear();
    cbCity->clear();
    // An index equal to the size is valid, because the blank entry shifts the ids by one.
    if (AIndex <= 0 || AIndex > FProvinceIds.size())
        return;
    if (CityBussiness)
        CityBussiness->GetCityByProvinceID(FProvinceIds[AIndex - 1], FCityIds, FCityNames);
    cbCity->addItem(QString());
    cbCity->addItems(FCityNames);
}

// A province or city id is set when a non-blank entry is chosen and its index fits the id list;
// otherwise the field keeps its default. The same offset of one applies to both boxes.
TClientSearch TfrmNoMatchClient::SearchValues() const {
    TClientSearch search;
    search.Name = edtName->text();
    search.Linkman = edtLinkman->text();
    search.Address = edtAddress->text();
    const int province = cbProvince->currentIndex();
    if (!cbProvince->currentText().isEmpty() && province > 0 && province <= FProvinceIds.size())
        search.ProvinceId = FProvinceIds[province - 1];
    const int city = cbCity->currentIndex();
    if (!cbCity->currentText().isEmpty() && city > 0 && city <= FCityIds.size())
        search.CityId = FCityIds[city - 1];
    search.UnjoinedOnly = chkUnjoined->isChecked();
    return search;
}

// Builds the condition, fetches the clients, derives the extra row values and hands the dataset to
// Bind. Ticks and the current record of the previous dataset are lost with it.
void TfrmNoMatchClient::Search() {
    const QString condition =
        ClientSearchCondition(ClientBussiness->NoMatchClientFields, SearchValues(), CurrentSqlDialect());
    std::unique_ptr<Dataset> data;
    ClientBussiness->GetClientDataByLocal(data, condition);
    SetClientRowValues(*data);
    // Read before the move, after which data is null.
    const bool any = !data->IsEmpty();
    // CellClicked compares against these field names, so a column renamed here loses its click
    // action there.
    Bind(std::move(data),
         {{"IsSelect", QStringLiteral("选择"), 44, Qt::AlignCenter, false, false, false, true},
          {"c_department", QStringLiteral("客户名称"), 180},
          {"c_Contact_Man", QStringLiteral("联系人"), 80},
          {"c_tel", QStringLiteral("联系电话"), 110},
          {"c_Address", QStringLiteral("地址"), 180},
          {"UpState", QStringLiteral("对接状态"), 70},
          {"NetPublish", QStringLiteral("负责人"), 70},
          {"Memo", QString(), 50},
          {"QQ", QStringLiteral("QQ"), 60},
          {"NetClient", QStringLiteral("对应网站客户名称"), 160},
          {"SelfMatch", QStringLiteral("匹配.."), 60},
          {"CancelMatch", QStringLiteral("取消匹配"), 60},
          {"C_ID", QStringLiteral("客户编号"), 60},
          {"RCOM_ID", QStringLiteral("RCOM_ID"), 60},
          {"IsTemp", QStringLiteral("是否过期"), 60},
          {"Code", QStringLiteral("邀请码"), 60},
          {"ExpireTime", QStringLiteral("ExpireTime"), 60}},
         {"QQ", "NetClient", "SelfMatch", "CancelMatch", "C_ID", "RCOM_ID", "IsTemp", "Code", "ExpireTime"});
    btnCancelJoin->setEnabled(any);
    LayQQPictures();
}

// Writes the tick into each record, not just the visible rows, and ends on the first record
// whatever row was current before.
void TfrmNoMatchClient::SelectAll(bool AChecked) {
    if (!Data())
        return;
    for (Data()->First(); !Data()->Eof(); Data()->Next()) {
        Data()->Edit();
        Data()->FieldByName(QStringLiteral("IsSelect")).SetAsBoolean(AChecked);
        Data()->Post();
    }
    Data()->First();
}

// Cancels the joint on the platform and then the local match, one ticked client after another. A
// failure is reported and the loop goes on with the next client, so some can succeed while others
// fail.
void TfrmNoMatchClient::btnCancelJoinClick() {
    const TFormAction action(this, QStringLiteral("btnCancelJoinClick"));
    if (!action.Started())
        return;
    if (!Data())
        return;
    QString ids;
    ClientBussiness->GetSelectCancelInviteId(*Data(), QStringLiteral("IsSelect"), QStringLiteral("RCOM_ID"),
                                             ids);
    // Skipping empty parts turns "12,,15," into 12 and 15, and an empty string into an empty list,
    // which leads to the message below.
    const QStringList list = ids.split(u',', Qt::SkipEmptyParts);
    if (list.isEmpty()) {
        ShowMsgEx(QStringLiteral("请选择要取消对接的客户, 已对接才能取消对接！"), itIcoExcl, this);
        return;
    }
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("\r\n  确认取消对接所选用户？"), QString(), this,
                    itIcoQues))
        return;
    // The local ids before the list is searched again.
    QStringList locals;
    // An id that is not found still adds an empty entry, so locals[i] keeps belonging to list[i].
    // If 12 is missing and 15 is found, locals holds an empty text and then the C_ID of 15.
    for (const QString& id : list)
        locals << (Data()->Locate(QStringLiteral("RCOM_ID"), {id})
                       ? Data()->FieldByName(QStringLiteral("C_ID")).AsString()
                       : QString());
    for (qsizetype i = 0; i < list.size(); ++i) {
        bool cancelled = false;
        QStringList codes;
        {
            const TButtonsOff off(this);
            const QString id = list[i];
            RunFormJob(QStringLiteral("取消对接"),
                       [&] { cancelled = ClientBussiness->CancelJoin(id, ctClient, true, codes); });
        }
        // The local match is kept when the platform did not cancel the joint.
        if (!cancelled) {
            ShowMsgEx(CancelJoinFailureText(codes, true), itIcoExcl, this);
            continue;
        }
        // By now the platform has cancelled the joint. If removing the match fails, this client is
        // skipped without a new search, so the row still shows its old state.
        if (!RunGuarded(QStringLiteral("CancelMatch"),
                        [&] { TCompanyMapping::CancelClient(locals[i], list[i]); })) {
            ShowMsgEx(QStringLiteral("取消匹配失败！"), itIcoExcl, this);
            continue;
        }
        ShowMsgEx(QStringLiteral("取消对接成功!"), itIcoOk, this);
        // Replaces the dataset in the middle of the loop. That works because the loop reads list
        // and locals and no longer the records.
        Search();
    }
}

// Opens the platform picker for the current client, whether it is unmatched or already matched;
// any other cell text does nothing. The previous platform id goes along, so the picker knows the
// match being replaced.
void TfrmNoMatchClient::SelfMatchClick() {
    const QString state = Data()->FieldByName(QStringLiteral("SelfMatch")).AsString();
    if (state.compare(QStringLiteral("未匹配"), Qt::CaseInsensitive) != 0 &&
        state.compare(QStringLiteral("已匹配"), Qt::CaseInsensitive) != 0)
        return;
    const QString localId = Data()->FieldByName(QStringLiteral("C_ID")).AsString();
    const auto picker = NewForm<TfrmSelectClientByNet>(this);
    picker->LocalId = localId;
    picker->PrevNetId = Data()->FieldByName(QStringLiteral("RCOM_ID")).AsString();
    // This picker reports success with 1, not with 6 like the local client picker.
    if (picker->exec() == 1) {
        RefreshDownloads();
        // WndProc may run Search while the picker is open, so the row is found again by its local
        // id and not assumed to be current. If it has left the list, nothing is patched.
        if (Data()->Locate(QStringLiteral("C_ID"), {localId})) {
            Data()->Edit();
            Data()->FieldByName(QStringLiteral("RCompany_Name")).SetAsString(picker->CompanyName);
            Data()->FieldByName(QStringLiteral("NetClient")).SetAsString(picker->CompanyName);
            Data()->FieldByName(QStringLiteral("LCOM_ID")).SetAsString(localId);
            Data()->FieldByName(QStringLiteral("RCOM_ID")).SetAsString(picker->CompanyId);
            // This text doubles as a flag: CellClicked offers to cancel a match when the cell is
            // not empty.
            Data()->FieldByName(QStringLiteral("CancelMatch")).SetAsString(QStringLiteral("取消匹配"));
            Data()->FieldByName(QStringLiteral("SelfMatch")).SetAsString(QStringLiteral("已匹配"));
            Data()->Post();
        }
    }
    // Posted, not called, so the search runs after this method has finished with the row. The flag
    // is cleared by WndProc when it handles the message.
    if (FRefreshDeferred)
        PostWindowMessage(Handle(), WM_REFRESH_DATA);
    // Sent after a cancelled pick as well.
    SendToMainForm(WM_RECOUNT_CLIENT_NOMATCH);
}

void TfrmNoMatchClient::lblInviteClick() {
    if (OpenModal)
        OpenModal(QStringLiteral("TfrmCompanyInfoMaintenance"), QStringLiteral("FocusInviteCode"));
}

// Sends the click to an action by field name, ignoring case; a field not named here does nothing.
void TfrmNoMatchClient::CellClicked(const QString& AField) {
    const auto is = [&AField](const char* AName) {
        return AField.compare(QString::fromLatin1(AName), Qt::CaseInsensitive) == 0;
    };
    if (is("c_department")) {
        ShowCompanyPage();
    } else if (is("NetPublish")) {
        // An empty platform id means the client is not joined, and then there is nobody to
        // distribute it to.
        const QString id = Data()->FieldByName(QStringLiteral("RCOM_ID")).AsString().trimmed();
        if (id.isEmpty())
            ShowMsgEx(QStringLiteral("对接后才能修改负责人!"), itIcoExcl, this);
        else if (OpenModal)
            OpenModal(QStringLiteral("TfrmDistributeUser"), id);
    } else if (is("Memo")) {
        ShowJointDetail(false, Data()->FieldByName(QStringLiteral("NetPublish")).AsString());
    } else if (is("SelfMatch")) {
        SelfMatchClick();
    } else if (is("CancelMatch") && !Data()->FieldByName(AField).AsString().isEmpty()) {
        if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("是否要取消当前客户的匹配关系？"), QString(),
                        this, itIcoQues))
            return;
        const QString localId = Data()->FieldByName(QStringLiteral("C_ID")).AsString();
        const QString netId = Data()->FieldByName(QStringLiteral("RCOM_ID")).AsString();
        // Removes the local match and leaves the joint on the platform alone, unlike
        // btnCancelJoinClick, which cancels both.
        if (!RunGuarded(QStringLiteral("CancelMatch"),
                        [&] { TCompanyMapping::CancelClient(localId, netId); })) {
            ShowMsgEx(QStringLiteral("取消匹配失败！"), itIcoExcl, this);
            return;
        }
        // Reached after the match was removed, so a failure leaves the row unchanged. Emptying
        // CancelMatch switches this action off for the row until it is matched again.
        Data()->Edit();
        for (const char* field : {"NetClient", "RCompany_Name", "RCOM_ID", "CancelMatch"})
            Data()->FieldByName(QString::fromLatin1(field)).SetAsString(QString());
        Data()->FieldByName(QStringLiteral("SelfMatch")).SetAsString(QStringLiteral("未匹配"));
        Data()->Post();
    }
}

// A release of any mouse button on the label counts as a click, and returning true ends the event
// there. Other events go on to the base class, which may be filtering objects of its own.
bool TfrmNoMatchClient::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == lblInvite && AEvent->type() == QEvent::MouseButtonRelease) {
        lblInviteClick();
        return true;
    }
    return TfrmPartnerListBase::eventFilter(AWatched, AEvent);
}

// Returning 0 marks a message as handled; those not named here go to the base class.
qintptr TfrmNoMatchClient::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_REFRESH_DATA) {
        if (frmSelectClientByLocal) {
            // Several messages during one pick leave a single flag, so three of them lead to one
            // search, once SelfMatchClick posts the message again.
            FRefreshDeferred = true;
        } else {
            FRefreshDeferred = false;
            RunGuarded(QStringLiteral("Search"), [this] { Search(); });
        }
        return 0;
    }
    // Swallowed on purpose here, so the base class does not see it.
    if (AMessage.Msg == WM_REFRESH_TABLE_STATUS)
        return 0;
    return TfrmPartnerListBase::WndProc(AMessage);
}

} // namespace tessaro
