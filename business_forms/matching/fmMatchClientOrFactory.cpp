/*
 * Runs the dialog that pairs platform partners of downloaded documents with local clients or
 * suppliers, one partner at a time. FormShow takes the partner from the current record in single
 * mode, or scans MainData for the next candidate in batch mode, and ShowPartner then fills the
 * labels and the local list. A choice from the list or from the picker ends in ApplyMatch, which
 * stores the mapping, updates the documents and closes the dialog or moves on through
 * NextOrFinish. MainData belongs to the opener, and its cursor marks the document being matched,
 * so moving it between showing a partner and applying the match would write to the wrong record.
 */
#include "matching/fmMatchClientOrFactory.h"

#include "Definition.h"
#include "WindowMessageDispatcher.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "fmUpOrLoadFunction.h"
#include "grid/QVGrid.h"
#include "matching/MatchingWidgets.h"
#include "matching/ReceiveKind.h"
#include "partners/CompanyMapping.h"
#include "pickers/fmSelectClientByLocal.h"
#include "uMsgUtils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmMatchClientOrFactory> frmMatchClientOrFactory;

TfrmMatchClientOrFactory::TfrmMatchClientOrFactory(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmMatchClientOrFactory"));
    setWindowTitle(QStringLiteral("匹配客户"));
    resize(640, 520);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFormTitle);

    lblNetGroup = NewMatchingLabel(this, QStringLiteral("lblNetGroup"));
    lblNetGroup->setStyleSheet(QStringLiteral("background: #DCE9F5; font-weight: bold;"));
    layout->addWidget(lblNetGroup);
    auto* net = new QGridLayout();
    lblNetName = NewMatchingLabel(this, QStringLiteral("lblNetName"));
    lblNetCity = NewMatchingLabel(this, QStringLiteral("lblNetCity"));
    lblNetAddress = NewMatchingLabel(this, QStringLiteral("lblNetAddress"));
    lblNetLinkMan = NewMatchingLabel(this, QStringLiteral("lblNetLinkMan"));
    lblNetTelephone = NewMatchingLabel(this, QStringLiteral("lblNetTelephone"));
    lblDocPartner = NewMatchingLabel(this, QStringLiteral("lblDocPartner"));
    lblDocPartner->hide();
    net->addWidget(NewMatchingLabel(this, QStringLiteral("lblNameCaption"), QStringLiteral("名称：")), 0, 0);
    net->addWidget(lblNetName, 0, 1);
    net->addWidget(NewMatchingLabel(this, QStringLiteral("lblCityCaption"), QStringLiteral("城市：")), 0, 2);
    net->addWidget(lblNetCity, 0, 3);
    net->addWidget(NewMatchingLabel(this, QStringLiteral("lblAddressCaption"), QStringLiteral("地址：")), 1,
                   0);
    net->addWidget(lblNetAddress, 1, 1, 1, 3);
    net->addWidget(NewMatchingLabel(this, QStringLiteral("lblLinkManCaption"), QStringLiteral("联系人：")), 2,
                   0);
    net->addWidget(lblNetLinkMan, 2, 1);
    net->addWidget(NewMatchingLabel(this, QStringLiteral("lblTelephoneCaption"), QStringLiteral("电话：")), 2,
                   2);
    net->addWidget(lblNetTelephone, 2, 3);
    net->setColumnStretch(1, 1);
    net->setColumnStretch(3, 1);
    layout->addLayout(net);

    lblLocalGroup = NewMatchingLabel(this, QStringLiteral("lblLocalGroup"));
    lblLocalGroup->setStyleSheet(QStringLiteral("background: #DCE9F5; font-weight: bold;"));
    layout->addWidget(lblLocalGroup);
    lblMatchLocal = NewMatchingLabel(this, QStringLiteral("lblMatchLocal"));
    lblMatchLocal->hide();
    auto* search = new QHBoxLayout();
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    btnSearch = NewMatchingButton(this, QStringLiteral("btnSearch"), QStringLiteral("查询"));
    search->addWidget(NewMatchingLabel(this, QStringLiteral("lblSearch"), QStringLiteral("名称：")));
    search->addWidget(edtSearch, 1);
    search->addWidget(btnSearch);
    layout->addLayout(search);
    grdLocal = new TQVGrid(this);
    grdLocal->setObjectName(QStringLiteral("grdLocal"));
    layout->addWidget(grdLocal, 1);
    lblHint = NewMatchingLabel(this, QStringLiteral("lblHint"),
                               QStringLiteral("如果查找不到，请到您的图书管理系统中新增，新增后再选择。"));
    lblHint->setStyleSheet(QStringLiteral("color: #C00000;"));
    layout->addWidget(lblHint);

    auto* bar = new QHBoxLayout();
    btnSelect = NewMatchingButton(this, QStringLiteral("btnSelect"), QString());
    edtLocalName = new QLineEdit(this);
    edtLocalName->setObjectName(QStringLiteral("edtLocalName"));
    // Only displays the name taken from the picker; ShowPartner clears it for the next partner.
    edtLocalName->setReadOnly(true);
    btnMatch = NewMatchingButton(this, QStringLiteral("btnMatch"), QStringLiteral("匹配"));
    btnNext = NewMatchingButton(this, QStringLiteral("btnNext"), QStringLiteral("跳过"));
    bar->addWidget(btnSelect);
    bar->addWidget(edtLocalName, 1);
    bar->addStretch(1);
    bar->addWidget(btnMatch);
    bar->addWidget(btnNext);
    layout->addLayout(bar);

    // Turns a handler and its name into a slot that runs it through RunGuarded. The slot keeps
    // only the two pointers, which stay valid because the names passed below are string literals.
    const auto guarded = [this](const char* AName, void (TfrmMatchClientOrFactory::*AHandler)()) {
        return
            [this, AName, AHandler] { RunGuarded(QString::fromLatin1(AName), [&] { (this->*AHandler)(); }); };
    };
    connect(btnSearch, &QPushButton::clicked, this,
            guarded("btnSearchClick", &TfrmMatchClientOrFactory::btnSearchClick));
    connect(edtSearch, &QLineEdit::returnPressed, this,
            guarded("btnSearchClick", &TfrmMatchClientOrFactory::btnSearchClick));
    connect(btnMatch, &QPushButton::clicked, this,
            guarded("btnMatchClick", &TfrmMatchClientOrFactory::btnMatchClick));
    // The slot takes no argument, so the clicked index is dropped and btnMatchClick reads the
    // view's current index instead.
    connect(grdLocal->View(), &QTableView::doubleClicked, this,
            guarded("btnMatchClick", &TfrmMatchClientOrFactory::btnMatchClick));
    connect(btnSelect, &QPushButton::clicked, this,
            guarded("btnSelectClick", &TfrmMatchClientOrFactory::btnSelectClick));
    connect(btnNext, &QPushButton::clicked, this,
            guarded("btnNextClick", &TfrmMatchClientOrFactory::btnNextClick));
}

TfrmMatchClientOrFactory::~TfrmMatchClientOrFactory() {
    // The grid goes with the base, after the list it shows.
    grdLocal->SetDataset(nullptr);
}

// The skip picture depends on Kind, which the opener sets after construction, so it cannot be
// chosen in the constructor.
void TfrmMatchClientOrFactory::SetBtnImgByShow() {
    TfrmBaseForm::SetBtnImgByShow();
    FormUI().LoadSkinButtonFile(btnSearch, QStringLiteral("Public/search.png"),
                                QStringLiteral("Public/SearchFocuse.png"));
    FormUI().LoadSkinButton(btnMatch, itMatch, itMatchMove);
    FormUI().LoadSkinButton(btnNext, Clients() ? itMatchClientNext : itMatchFactoryNext,
                            Clients() ? itMatchClientNextFocuse : itMatchFactoryNextFocuse);
}

void TfrmMatchClientOrFactory::FormShow() {
    TfrmBaseForm::FormShow();
    // Values other than 1, 2 and 3 keep the general hint set in the constructor.
    const QString erp = ErpAppType.trimmed();
    if (erp == u"1")
        lblHint->setText(QStringLiteral("如果查找不到，请到您的Yarrow图书管理系统中新增，然后再选择。"));
    else if (erp == u"2" || erp == u"3")
        lblHint->setText(QStringLiteral("如果查找不到，请到您的Gantry图书管理系统中新增，然后再选择。"));
    // Has to precede ShowPartner, because LoadLocal builds the grid columns from FFields.
    FFields = TNoMatchPartnerList::Of(Kind);
    btnNext->setVisible(!SingleMode);
    // Single mode reads the record MainData already stands on and leaves the cursor alone; it
    // needs a dataset, since ReadPartner does not test for null. Batch mode lets FindNext choose
    // the record.
    if (SingleMode) {
        ReadPartner();
    } else if (!FindNext()) {
        // Nothing left to match: the run is finished.
        QTimer::singleShot(0, this, [this] { done(6); });
        // The close is left to the event loop because the dialog is still being shown at this
        // point. Returning here keeps ShowPartner from displaying a partner that was never read.
        return;
    }
    ShowPartner();
}

// Copies the partner out of the current record, so the caller has to position MainData first.
// Later steps use these copies and not the record.
void TfrmMatchClientOrFactory::ReadPartner() {
    const Dataset& main = *MainData;
    NetId = FieldText(main, Clients() ? QStringLiteral("NetClient_ID") : QStringLiteral("NetSupplier_ID"));
    NetName =
        FieldText(main, Clients() ? QStringLiteral("NetClient_Name") : QStringLiteral("NetSupplier_Name"));
    NetCity = FieldText(main, QStringLiteral("City"));
    NetAddress = FieldText(main, QStringLiteral("Address"));
    NetLinkMan = FieldText(main, QStringLiteral("LinkMan"));
    NetTelephone = FieldText(main, QStringLiteral("Telephone"));
}

// Searches from the first record on each call instead of going on from the current one, so a
// partner is passed over only when its flags are off or its id is in SkipList. With rows A, A, B
// and A skipped, both A rows are passed and the cursor stops on B. On success the cursor stays on
// the found record, which ApplyMatch then changes; a null MainData counts as nothing found.
bool TfrmMatchClientOrFactory::FindNext() {
    if (!MainData)
        return false;
    const QString netField = Clients() ? QStringLiteral("NetClient_ID") : QStringLiteral("NetSupplier_ID");
    for (MainData->First(); !MainData->Eof(); MainData->Next()) {
        if (!MainData->FieldByName(QStringLiteral("IsClient")).AsBoolean() ||
            !MainData->FieldByName(QStringLiteral("IsSelect")).AsBoolean())
            continue;
        // Compared in trimmed form, the same form in which btnNextClick stores the id.
        if (SkipList.contains(MainData->FieldByName(netField).AsString().trimmed()))
            continue;
        ReadPartner();
        return true;
    }
    return false;
}

// Words the whole dialog for the kind, with 1 giving the supplier texts and other kinds the client
// texts, then starts the partner with an empty choice and the local list loaded without a search
// condition.
void TfrmMatchClientOrFactory::ShowPartner() {
    const bool clients = Clients();
    QFont title = lblFormTitle->font();
    title.setFamily(QStringLiteral("宋体"));
    title.setPointSize(10);
    title.setBold(true);
    lblFormTitle->setFont(title);
    lblFormTitle->setText(clients ? QStringLiteral("匹配客户") : QStringLiteral("匹配供应商"));
    setWindowTitle(lblFormTitle->text());
    lblNetGroup->setText(clients ? QStringLiteral("  网上客户信息") : QStringLiteral("  网上供应商信息"));
    lblLocalGroup->setText(clients ? QStringLiteral("  对应本地客户") : QStringLiteral("  对应本地供应商"));
    btnSelect->setText(clients ? QStringLiteral("选择匹配客户") : QStringLiteral("选择匹配供应商"));
    lblMatchLocal->setText(clients ? QStringLiteral("匹配本地客户") : QStringLiteral("匹配本地供应商"));
    lblDocPartner->setText(clients ? QStringLiteral("单据客户:") : QStringLiteral("单据供应商:"));
    edtLocalName->clear();
    lblNetName->setText(NetName);
    lblNetCity->setText(NetCity);
    lblNetAddress->setText(NetAddress);
    lblNetLinkMan->setText(NetLinkMan);
    lblNetTelephone->setText(NetTelephone);
    LoadLocal(QString());
}

void TfrmMatchClientOrFactory::LoadLocal(const QString& ACondition) {
    // Loaded into a local first, so if the load throws, the grid still shows the previous list.
    std::unique_ptr<Dataset> data = TNoMatchPartnerList::Load(Kind, ACondition);
    // The grid must let go of the old list before the move assignment below destroys it. If the
    // load returned null, the grid stays without data.
    grdLocal->SetDataset(nullptr);
    FLocal = std::move(data);
    if (FLocal)
        grdLocal->SetDataset(FLocal.get(), FFields.Columns(*FLocal, Kind, 200, 240, 100));
}

void TfrmMatchClientOrFactory::btnSearchClick() {
    LoadLocal(TNoMatchPartnerList::SearchCondition(Kind, edtSearch->text()));
}

// Asks for confirmation and then applies the grid's current row. An empty or missing list ends it
// silently.
void TfrmMatchClientOrFactory::btnMatchClick() {
    if (!FLocal || FLocal->IsEmpty())
        return;
    const int row = grdLocal->View()->currentIndex().row();
    // Grid rows count from 0 and record numbers from 1, so row 2 becomes record 3. Without a
    // current row the view reports -1, and the first record is taken.
    FLocal->SetRecNo(row >= 0 && row < FLocal->RecordCount() ? row + 1 : 1);
    const QString localName = FLocal->FieldByName(FFields.NameField).AsString();
    const QString question =
        (Clients() ? QStringLiteral("您确定将网站的客户[") : QStringLiteral("您确定将网站的供应商[")) +
        NetName + QStringLiteral("]匹配本地[") + localName + QStringLiteral("]");
    if (!ShowMsgBox(QStringLiteral("提示"), question, QString(), this, itIcoQues))
        return;
    const QString localId = FLocal->FieldByName(FFields.IdField).AsString();
    // A local record with a blank id cannot be mapped to, so nothing is written.
    if (localId.trimmed().isEmpty())
        return;
    ApplyMatch(localId, localName, true);
}

// Choosing in the picker already counts as the decision, so no second question follows. Any result
// other than 6, or a blank id, leaves the partner as it was.
void TfrmMatchClientOrFactory::btnSelectClick() {
    auto picker = NewForm<TfrmSelectClientByLocal>(this);
    frmSelectClientByLocal = picker.get();
    picker->Mode = Kind;
    picker->NetCompanyName = NetName;
    if (picker->exec() != 6 || picker->LocalID.trimmed().isEmpty())
        return;
    edtLocalName->setText(picker->LocalName);
    // Copied because the picker is destroyed before the match is applied; the name survives in
    // edtLocalName. The text passed on is a copy too, so it stays intact when ShowPartner clears
    // the box for the next partner.
    const QString localId = picker->LocalID;
    picker.reset();
    ApplyMatch(localId, edtLocalName->text(), false);
}

void TfrmMatchClientOrFactory::btnNextClick() {
    const QString question =
        Clients() ? QStringLiteral("确定跳过当前客户") : QStringLiteral("确定跳过当前商家");
    if (!ShowMsgBox(QStringLiteral("提示"), question, QString(), this, itIcoQues))
        return;
    // The id is recorded before NextOrFinish runs, otherwise FindNext would stop at the same
    // partner again.
    SkipList << NetId.trimmed();
    NextOrFinish();
}

// Writes the lasting mapping first, then the current record, then the partner's other documents.
// If the mapping throws, no document has been touched yet. AFromGrid tells a match made in the
// grid from one made in the picker, and only the former sends the notifications.
void TfrmMatchClientOrFactory::ApplyMatch(const QString& ALocalId, const QString& ALocalName,
                                          bool AFromGrid) {
    const bool clients = Clients();
    // The mapping, the automatic loading and the context parameter calls all take this code: 2 for
    // a client, 1 for a supplier.
    const int flag = clients ? 2 : 1;
    TCompanyMapping::MatchDownloadPartner(NetId, NetName, ALocalId, flag);

    SetMatchedPartner(*MainData, Kind, ALocalId, ALocalName);
    // Read while the cursor still stands on the matched document; SetOtherClient receives it
    // together with the partner ids.
    const QString docId = MainData->FieldByName(MatchIdField(Kind)).AsString();

    // Brings the rest of the program up to date: automatic loading may start, depending on the
    // comparison of unmatched counts, the main form is told to recount, and the list form of the
    // same partner kind to refresh.
    if (AFromGrid) {
        const TPartnerKind partner = clients ? TPartnerKind::Client : TPartnerKind::Supplier;
        if (BaseAccess && BaseAccess->CompareNoMatchClientOrFactoryCount(partner) && MainFormFunc)
            MainFormFunc->AutoLoadFactoryORClient(flag);
        TWindowMessage recount;
        recount.Msg = clients ? WM_RECOUNT_CLIENT_NOMATCH : WM_RECOUNT_SUPPLIER_NOMATCH;
        SendWindowMessage(MainFormHandle.load(), recount);
        SendMessageByFormName(clients ? QStringLiteral("frmNoMatchClient") : QStringLiteral("frmFactoryinfo"),
                              WM_REFRESH_DATA, 0, QString());
    }

    // Posted before SetOtherClient gets the same dataset, so the current record is no longer being
    // edited when the other documents are handled.
    MainData->Post();
    SetOtherClient(*MainData, Kind, docId, NetId, ALocalId, ALocalName);
    CreateContextParamByMatch(nullptr, ALocalId, flag);

    // Single mode was opened for one document, so it ends here without looking for further
    // partners.
    if (SingleMode) {
        done(6);
        return;
    }
    NextOrFinish();
}

// Ends with 6 even when partners were skipped, so the opener can read 6 as a completed run but not
// as proof that each partner was matched.
void TfrmMatchClientOrFactory::NextOrFinish() {
    if (FindNext())
        ShowPartner();
    else
        done(6);
}

} // namespace tessaro
