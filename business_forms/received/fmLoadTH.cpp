/*
 * Shows the returns received from clients, on top of the shared received-document form, which it
 * joins as kind 2. Much depends on FHasPDA, the handheld right read in FormShow: it decides the
 * columns and search fields, the review window opened for a return, and whether a return must be
 * counted before a document is made from it. The extra search fields are copied into FCondition by
 * DoSearchData, after the base has done its part. Dialogs work directly on the form's ListData and
 * DetailData, with scope objects held around them. Edits of the remark or the client's number go
 * through SaveColumn to the row and to THAccess.
 */
#include "received/fmLoadTH.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/fmMemo.h"
#include "business/BaseInfoUtils.h"
#include "business/TClientCorvell.h"
#include "fmUpOrLoadFunction.h"
#include "platform/uClientComUtils.h"
#include "platform/uPurviewUtils.h"
#include "received/ReceivedDocuments.h"
#include "received/THAccessUtils.h"
#include "returns/fmPDAInsertRejectDetail.h"
#include "returns/fmPDARejectReturnTable.h"
#include "returns/fmPDAUpdateErpClientTableNo.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"
#include "ui/uFormUIUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace tessaro {

QPointer<TfrmLoadTH> frmLoadTH;

namespace {

// A missing field gives an empty string, the same as an empty value, so callers can compare codes
// without checking for the field first.
QString Text(const Dataset& ARows, const char* AField) {
    const Field* field = ARows.FindField(QString::fromLatin1(AField));
    return field ? field->AsString().trimmed() : QString();
}

} // namespace

TfrmLoadTH::TfrmLoadTH(QWidget* AOwner, const QVariant& AParam) : TfrmReceivedForm(AOwner, AParam, 2) {
    setObjectName(QStringLiteral("frmLoadTH"));
    cxlbl1->setText(QStringLiteral("客户单号"));
    rbNew->setText(QStringLiteral("未生成的退货单"));
    rbDeleted->setText(QStringLiteral("已删除的退货单"));
    rbCreated->setText(QStringLiteral("已生成的退货单"));
    CountCaption = QStringLiteral("笔退货单，其中可生成");
    // The cast is unchecked: pnlSearchExtra must come from the base with a horizontal box layout.
    auto* extra = static_cast<QHBoxLayout*>(pnlSearchExtra->layout());
    cxlblRejectNo = new QLabel(QStringLiteral("Tessaro单号"), pnlSearchExtra);
    cxedtRejectNo = new QLineEdit(pnlSearchExtra);
    cxedtRejectNo->setObjectName(QStringLiteral("cxedtRejectNo"));
    cxedtRejectNo->setFixedWidth(110);
    cxchkExport = new QCheckBox(QStringLiteral("未导出"), pnlSearchExtra);
    cxchkExport->setObjectName(QStringLiteral("cxchkExport"));
    cbbQuickFilter = new QComboBox(pnlSearchExtra);
    cbbQuickFilter->setObjectName(QStringLiteral("cbbQuickFilter"));
    // The positions matter, because QuickFilterValue turns the item index into a status code: 0 is
    // no filter, 1 is "1", 2 is "20" and 3 is "21".
    cbbQuickFilter->addItems({QStringLiteral("--快速过滤--"), QStringLiteral("未受理"),
                              QStringLiteral("待清点"), QStringLiteral("已清点")});
    cxlblClientSrc = new QLabel(QStringLiteral("客户来源"), pnlSearchExtra);
    cbbClientSrc = new QComboBox(pnlSearchExtra);
    cbbClientSrc->setObjectName(QStringLiteral("cbbClientSrc"));
    for (QWidget* widget : std::initializer_list<QWidget*>{cxlblRejectNo, cxedtRejectNo, cxlblClientSrc,
                                                           cbbClientSrc, cxchkExport, cbbQuickFilter})
        extra->addWidget(widget);
    extra->addStretch(1);
    // These conditions take a row of their own, so that the page keeps to the main window's tab.
    pnlSearch->layout()->removeWidget(pnlSearchExtra);
    // Index 1 places the panel as the second entry of the content layout. It was taken out of
    // pnlSearch's layout just before, so it is managed by one layout only.
    static_cast<QBoxLayout*>(pnlContent->layout())->insertWidget(1, pnlSearchExtra);
    btnCreateRetTable = new QPushButton(QStringLiteral("回告单"), pnlButtonsExtra);
    btnCreateRetTable->setObjectName(QStringLiteral("btnCreateRetTable"));
    pnlButtonsExtra->layout()->addWidget(btnCreateRetTable);
    btnCreateRetTable->hide();
    connect(btnCreateRetTable, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("btnCreateRetTableClick"), [this] { btnCreateRetTableClick(); });
    });
    // Connected after the items were added on purpose of order: filling an empty box already moves
    // its index from -1 to 0, which would otherwise start a search inside the constructor.
    connect(cbbQuickFilter, &QComboBox::currentIndexChanged, this, [this] {
        RunGuarded(QStringLiteral("cbbQuickFilterZDPropertiesChange"),
                   [this] { cbbQuickFilterZDPropertiesChange(); });
    });
    SetColumnRule(
        QStringLiteral("total_status"),
        [this](const QModelIndex& AIndex) {
            // FHasPDA is read through this each time the rule runs, so the value set later by
            // FormShow counts, not the one at registration.
            return TReceivedFormRules::ReturnStatusCaption(
                ValueAt(AIndex.row(), QStringLiteral("total_status")).toString(), FHasPDA);
        },
        [this](const QModelIndex& AIndex) {
            return TReceivedFormRules::ReturnStatusRed(
                       ValueAt(AIndex.row(), QStringLiteral("total_status")).toString())
                       ? WinColor(255)
                       : QColor();
        });
    SetColumnRule(QStringLiteral("is_export"), [this](const QModelIndex& AIndex) {
        return TReceivedFormRules::ExportText(ValueAt(AIndex.row(), QStringLiteral("is_export")).toString());
    });
    for (const char* link : {"Code"})
        SetColumnRule(QString::fromLatin1(link), {},
                      [](const QModelIndex&) { return QColor(0x1a, 0x5f, 0xb4); });
    connect(cxgrdModyData->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        const int field = cxgrdModyData->Model().FieldIndexOf(AIndex.column());
        // A negative index means that no dataset field belongs to the column, so the click ends
        // here before any comparison with field positions.
        if (field < 0)
            return;
        if (field == ListData->FieldIndex(QStringLiteral("Code")))
            RunGuarded(QStringLiteral("UpdateErpClientTableNoClick"),
                       [this] { cxtvModyDataColumnUpdateErpClientTableNoPropertiesStartClick(); });
        else if (field == ListData->FieldIndex(QStringLiteral("postscript")))
            RunGuarded(QStringLiteral("postscriptButtonClick"),
                       [this] { cxtvModyDataColumnpostscriptPropertiesButtonClick(); });
    });
    BuildColumns();
}

// With the handheld right two columns are added, the platform's own number and the Code link. The
// list is rebuilt from scratch, so FormShow can call this again once the right is known.
void TfrmLoadTH::BuildColumns() {
    Columns = {TGridColumn::Select(QStringLiteral("IsSelect")),
               TGridColumn::DateTime(QStringLiteral("CREATE_TIME"), QStringLiteral("录单日期"), 110),
               TGridColumn::Text(QStringLiteral("clientErpRejectid"), QStringLiteral("客户单号"), 110)};
    if (FHasPDA)
        Columns.push_back(TGridColumn::Text(QStringLiteral("Reject_No"), QStringLiteral("Tessaro单号"), 110));
    Columns.push_back(TGridColumn::Text(QStringLiteral("CLIENT_NAME"), QStringLiteral("客户名称"), 160));
    Columns.push_back(
        TGridColumn::Money(QStringLiteral("TOTAL_MY"), QStringLiteral("总码洋"), 90).MinusAfterSign());
    Columns.push_back(
        TGridColumn::Money(QStringLiteral("TOTAL_SY"), QStringLiteral("总实洋"), 90).MinusAfterSign());
    Columns.push_back(TGridColumn::Text(QStringLiteral("total_status"), QStringLiteral("单据状态"), 70));
    Columns.push_back(TGridColumn::Text(QStringLiteral("is_export"), QStringLiteral("导出状态"), 70));
    Columns.push_back(TGridColumn::Text(QStringLiteral("postscript"), QStringLiteral("备注"), 120));
    if (FHasPDA)
        Columns.push_back(TGridColumn::Link(QStringLiteral("Code"), QString(), 70));
    Columns.push_back(TGridColumn::Link(QStringLiteral("DetailMemo"), QString(), 50));
}

void TfrmLoadTH::FormShow() {
    // The right comes first because the visibilities and columns below depend on it. Without a
    // PurviewManager the form behaves as if the right were missing.
    FHasPDA = PurviewManager && PurviewManager->CheckHasPDA();
    const bool erpOne = UserEnvir.ERPTypeCode == QLatin1String("1");
    cbbQuickFilter->setVisible(FHasPDA);
    cxlblClientSrc->setVisible(erpOne);
    cbbClientSrc->setVisible(erpOne);
    cxlblRejectNo->setVisible(FHasPDA);
    cxedtRejectNo->setVisible(FHasPDA);
    BuildColumns();
    // Has to follow the visibility calls, since GetClientSrc does nothing while the source box is
    // hidden, and precedes the base FormShow so that the box is filled by then.
    GetClientSrc();
    TfrmReceivedForm::FormShow();
}

void TfrmLoadTH::FormDestroy() {
    if (frmLoadTH == this)
        frmLoadTH = nullptr;
    TfrmReceivedForm::FormDestroy();
}

void TfrmLoadTH::SetBtnImgByShow() {
    TfrmReceivedForm::SetBtnImgByShow();
    FormUI().LoadSkinButton(btnCreateBatch, itTHCreateLocalXT, itTHCreateLocalXTFocuse);
    FormUI().LoadSkinButton(btnCreateRetTable, itCreateRet, itCreateRetFocuse);
}

// The base decides first and this list then overrides single buttons, so the base call must stay
// at the top.
void TfrmLoadTH::SetBtnEnable() {
    TfrmReceivedForm::SetBtnEnable();
    btnDeleteOrder->setEnabled(SearchType() == 0);
    // Kept as it always was: without the right the deleted list may still ask to create (nothing is).
    if (SearchType() == 1)
        btnCreateBatch->setEnabled(!FHasPDA);
}

void TfrmLoadTH::DoSearchData() {
    TfrmReceivedForm::DoSearchData();
    if (!ListData)
        return;
    // Without the right the number field is hidden, so its text is not taken over as a condition.
    if (FHasPDA)
        FCondition.PlatformNo = cxedtRejectNo->text().trimmed();
    // "0" is the code that ExportText shows as 未导出; an unticked box gives an empty string instead
    // of asking for exported returns.
    FCondition.ExportState = cxchkExport->isChecked() ? QStringLiteral("0") : QString();
    const int source = cbbClientSrc->currentIndex();
    // Item 0 is the blank entry and -1 means no selection, so both give no source. Item 2 gives
    // ClientSrcCodes[2]; the upper bound guards against a code list shorter than the box.
    FCondition.ClientSource =
        source > 0 && source < ClientSrcCodes.size() ? ClientSrcCodes[source].trimmed() : QString();
    FCondition.TotalStatus = TReceivedFormRules::QuickFilterValue(cbbQuickFilter->currentIndex());
}

void TfrmLoadTH::LoadDataByThread() {
    TfrmReceivedForm::LoadDataByThread();
    if (MainFormFunc)
        MainFormFunc->AutoLoadTH();
}

// The acknowledgement button needs the handheld right and search type 0 or 2; on the deleted list,
// type 1, it stays hidden.
void TfrmLoadTH::AfterLoad() {
    btnCreateRetTable->setVisible(FHasPDA && (SearchType() == 0 || SearchType() == 2));
}

int TfrmLoadTH::DoMatchDataByLoad() {
    return OpenWorkbench();
}

// Opens the review window for the current return, in its insert form if AInsert is set, and
// returns 1 if the window created a document, otherwise 0. The window gets plain pointers to this
// form's datasets, so it works on the live rows and must not outlive them.
int TfrmLoadTH::OpenReview(bool AInsert) {
    TFormPtr<TfrmPDAReceiveRejectDetail> review =
        AInsert ? TFormPtr<TfrmPDAReceiveRejectDetail>(NewForm<TfrmPDAInsertRejectDetail>(this).release())
                : NewForm<TfrmPDAReceiveRejectDetail>(this);
    bool ok = false;
    const int status = Text(*ListData, "total_status").toInt(&ok);
    // A status that is missing or not a number counts as 1; "21" is passed on as 21.
    review->Status = ok ? status : 1;
    review->HeaderData = ListData.get();
    const QString id = Text(*ListData, "REJECT_ID");
    const TDialogScope hold(*this);
    // Declared after the window, so it is undone before the window is destroyed, and it stays in
    // force for the whole of exec. It ties DetailData to the lines of this REJECT_ID.
    const TDocumentLinesScope lines(*DetailData, QStringLiteral("REJECT_ID"), id);
    review->DetailData = DetailData.get();
    review->exec();
    return review->IsCreate ? 1 : 0;
}

int TfrmLoadTH::DoMatchDataByPDALoad() {
    return OpenReview(false);
}

int TfrmLoadTH::DoMatchDataByLocalInsert() {
    return OpenReview(true);
}

int TfrmLoadTH::DoMatchData() {
    TfrmCustomerLoadForm::DoMatchData();
    // Read before a window opens, because the choice and the link text below both refer to the row
    // as it was at the start.
    const bool handheldRecord = Text(*ListData, "src_status") == QLatin1String("1");
    int result = 0;
    // A row with src_status "1" goes to the insert review whatever the right is. For other rows
    // the right chooses between the handheld review and the usual workbench.
    if (handheldRecord)
        result = DoMatchDataByLocalInsert();
    else
        result = FHasPDA ? DoMatchDataByPDALoad() : DoMatchDataByLoad();
    // The list may have become empty while the window was open, and then there is no row to edit.
    if (FHasPDA && !ListData->IsEmpty()) {
        ListData->Edit();
        ListData->FieldByName(QStringLiteral("DetailMemo")).SetAsString(QStringLiteral("详细"));
        if (handheldRecord)
            ListData->FieldByName(QStringLiteral("Code")).SetAsString(QStringLiteral("修改单号"));
        ListData->Post();
    }
    return result;
}

// Decides whether documents may be created, either from the current row or from the ticked ones.
// Without the handheld right there is no counting rule and the answer is yes.
bool TfrmLoadTH::CheckCreate(bool ACurrentOnly) {
    if (!FHasPDA)
        return true;
    if (!ACurrentOnly) {
        Dataset uncounted;
        // Collects the rows that are ticked but not counted. One is enough to refuse the batch:
        // ticked returns with status 21, 2 and 20 are stopped by the last one. With nothing ticked
        // the check passes, so it does not replace a check for an empty selection.
        TReceivedDocuments::FillWork(*ListData, uncounted, [](const Dataset& ARows) {
            return ARows.FieldByName(QStringLiteral("IsSelect")).AsBoolean() &&
                   !TReceivedFormRules::ReturnCounted(
                       ARows.FieldByName(QStringLiteral("total_status")).AsString());
        });
        if (!uncounted.IsEmpty()) {
            ShowMsgEx(TReceivedFormRules::CountedOnlyText(), itIcoExcl, this);
            return false;
        }
        return true;
    }
    if (!TReceivedFormRules::ReturnCounted(Text(*ListData, "total_status"))) {
        ShowMsgEx(TReceivedFormRules::CountedOnlyText(), itIcoExcl, this);
        return false;
    }
    return true;
}

void TfrmLoadTH::btnCreateRetTableClick() {
    if (ListData->IsEmpty())
        return;
    if (Text(*ListData, "total_status") != QLatin1String("21") &&
        Text(*ListData, "state") != QLatin1String("2")) {
        ShowMsgEx(TReceivedFormRules::CountedOnlyText(), itIcoQues, this);
        return;
    }
    // The window works on the form's own datasets, with DetailData held to the current REJECT_ID
    // until this method ends.
    auto ack = NewForm<TfrmPDARejectReturnTable>(this);
    ack->HeaderData = ListData.get();
    const QString id = Text(*ListData, "REJECT_ID");
    const TDialogScope hold(*this);
    const TDocumentLinesScope lines(*DetailData, QStringLiteral("REJECT_ID"), id);
    ack->DetailData = DetailData.get();
    const int result = ack->exec();
    // The host is told to show the acknowledgement tab only if the dialog closed with 6 and asked
    // for the view. If the HostHandle member is empty, the handle comes from the dynamic property
    // of the same name.
    if (result == 6 && ack->IsViewReturn)
        PostWindowMessage(HostHandle ? HostHandle
                                     : static_cast<THandle>(property("HostHandle").toULongLong()),
                          WM_SHOW_RETURN_ACK_TAB, 0, 0);
}

// A pick takes effect at once: choosing 待清点, item 2, sets the status condition to "20" and runs
// the search handler.
void TfrmLoadTH::cbbQuickFilterZDPropertiesChange() {
    FCondition.TotalStatus = TReceivedFormRules::QuickFilterValue(cbbQuickFilter->currentIndex());
    btnSearchClick();
}

void TfrmLoadTH::GetClientSrc() {
    // isHidden tells whether the box itself was hidden. isVisible would not do, as it is also
    // false while the parent form has not been shown yet.
    if (cbbClientSrc->isHidden() || !ClientBussiness)
        return;
    std::unique_ptr<Dataset> sources;
    ClientBussiness->GetClientSrc(sources);
    // Leaving before the clear calls keeps the earlier entries if no sources were delivered.
    if (!sources)
        return;
    cbbClientSrc->clear();
    ClientSrcCodes.clear();
    // The box and ClientSrcCodes are filled in step, starting with a blank pair, so that an item
    // index finds its code in the list. The first source row therefore has index 1; an entry added
    // to only one of them would shift all later codes.
    cbbClientSrc->addItem(QString());
    ClientSrcCodes << QString();
    for (sources->First(); !sources->Eof(); sources->Next()) {
        cbbClientSrc->addItem(sources->Fields(1).AsString().trimmed());
        ClientSrcCodes << sources->Fields(0).AsString().trimmed();
    }
}

// Writes a text to the current row and then hands it to THAccess under the same field name, so
// AField must be a name that both know. The callers make sure that there is a current row.
void TfrmLoadTH::SaveColumn(const QString& AField, const QString& AValue) {
    const QString id = Text(*ListData, "REJECT_ID");
    ListData->Edit();
    ListData->FieldByName(AField).SetAsString(AValue);
    ListData->Post();
    THAccess->SaveRejectText(id, AField, AValue);
}

void TfrmLoadTH::cxtvModyDataColumnpostscriptPropertiesButtonClick() {
    if (ListData->IsEmpty())
        return;
    auto memo = NewForm<TfrmMemo>(this);
    // The present remark is loaded first, so the user edits it instead of starting from nothing;
    // results other than 6 leave the row unchanged.
    memo->SetMemo(QStringLiteral("备注"), 0, Text(*ListData, "postscript"), false);
    const TDialogScope hold(*this);
    if (memo->exec() == 6)
        SaveColumn(QStringLiteral("postscript"), memo->Text());
}

// Only rows with src_status "1" may have the client's number changed; a click on other rows is
// ignored.
void TfrmLoadTH::cxtvModyDataColumnUpdateErpClientTableNoPropertiesStartClick() {
    if (ListData->IsEmpty() || Text(*ListData, "src_status") != QLatin1String("1"))
        return;
    auto number = NewForm<TfrmPDAUpdateErpClientTableNo>(this);
    const TDialogScope hold(*this);
    if (number->exec() == 6)
        SaveColumn(QStringLiteral("clientErpRejectid"), number->TableNo);
}

// Runs once the export window has closed; only result 6 marks the returns as exported. The list is
// then put back on ACurrentId, since the marking may leave another row current.
void TfrmLoadTH::ExportClosed(int AResult, const QString& ACurrentId) {
    if (AResult != 6 || LoadMainData->IsEmpty())
        return;
    if (THAccess->SetIsExport(*ListData))
        ListData->Locate(QStringLiteral("REJECT_ID"), {ACurrentId});
}

void TfrmLoadTH::ApplyStatus(const QString& AReply) {
    THAccess->GetReceiveRejectStatus(AReply, *ListData);
}

QString TfrmLoadTH::CreateHint() const {
    return TableMessage ? TableMessage->GetCreateTHMessage() : QString();
}

int TfrmLoadTH::Download(Dataset& AMain, Dataset& ADetail, const QString& AReply) {
    return LoadTH(AMain, ADetail, AReply);
}

int TfrmLoadTH::MainCounter() const {
    return MainFormInfo.ReceiveTHCount.load();
}

} // namespace tessaro
