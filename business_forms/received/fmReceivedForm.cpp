/*
 * Carries a list of received documents from loading to matching, creation, deletion and export,
 * with DocKind choosing the tables, id field and texts. DoGetData fills the datasets on a worker,
 * and the other actions work on those same members, so a load has to come first. ListData holds
 * the documents and DetailData their lines, while WorkData takes the ticked rows of a creation.
 * Creation runs two passes with the matching hook between them. Derived forms supply the download,
 * the status handling, the counter and the hint, and can stop a creation through CheckCreate.
 */
#include "received/fmReceivedForm.h"

#include "TickedRows.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/fmSpecialShowModal.h"
#include "database/uDBUtils.h"
#include "database/uDBUtils_Dataset.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "export/fmExcelForm.h"
#include "fmUpOrLoadFunction.h"
#include "matching/fmLoadOrderDeal.h"
#include "received/ReceivedDocuments.h"
#include "settings/uAppPaths.h"
#include "uMsgUtils.h"
#include "ui/uFormUIUtils.h"

#include <QPixmap>
#include <QPushButton>
#include <QTableView>

namespace tessaro {

// The row's id is trimmed before the comparison but AId is not, so the caller has to pass a
// trimmed id. A row holding " ab1 " matches "AB1", while an AId of "AB1 " would match no row at
// all.
TDocumentLinesScope::TDocumentLinesScope(Dataset& ALines, const QString& AIdField, const QString& AId)
    : FScope(ALines) {
    FScope.Show([AIdField, AId](const Dataset& ARows) {
        return ARows.FieldByName(AIdField).AsString().trimmed().compare(AId, Qt::CaseInsensitive) == 0;
    });
}

namespace {

// An edit still open in the current row, such as a tick just set, has to be posted before the
// ticked rows are gathered. In browse state there is nothing to post.
void PostPending(Dataset& ARows) {
    if (ARows.State() != DatasetState::Browse)
        ARows.Post();
}

} // namespace

TfrmReceivedForm::TfrmReceivedForm(QWidget* AOwner, const QVariant& AParam, int AKind)
    : TfrmCustomerLoadForm(AOwner, AParam) {
    // KindInfo looks the kind up by DocKind, so this has to be set before the next line.
    DocKind = AKind;
    const TReceivedKind& kind = KindInfo();
    IdField = kind.IdField;
    PartnerIdField = kind.PartnerIdField;
    PartnerNameField = kind.PartnerNameField;
    // Kind 1 takes the allot tables and 2 the reject tables; any other value falls through to the
    // order tables. The item table below follows the same choice, so the two have to be changed
    // together.
    MainTable = AKind == 1
                    ? DataTable->GetKX_RECEIVE_ALLOT()
                    : (AKind == 2 ? DataTable->GetKX_RECEIVE_REJECT() : DataTable->GetKX_RECEIVE_ORDER());
    ItemTable = AKind == 1 ? DataTable->GetKX_RECEIVE_ALLOT_ITEM()
                           : (AKind == 2 ? DataTable->GetKX_RECEIVE_REJECT_ITEM()
                                         : DataTable->GetKX_RECEIVE_ORDER_ITEM());
    setWindowTitle(kind.Caption);
    SetRefreshMsg(static_cast<int>(WM_REFRESH_DATA));
    cxgrdModyData->SetTickedRowsSelected();
    SetColumnRule(QStringLiteral("CREATE_TIME"), [this](const QModelIndex& AIndex) {
        return TReceivedFormRules::CreateTimeText(ValueAt(AIndex.row(), QStringLiteral("CREATE_TIME")));
    });
    // The link that opens the document.
    SetColumnRule(
        QStringLiteral("DetailMemo"), [](const QModelIndex&) { return QStringLiteral("详细"); },
        [](const QModelIndex&) { return QColor(0x1a, 0x5f, 0xb4); });
    connect(btnOut, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnOutClick"), [this] { btnOutClick(); }); });
    SetCellPictures();
}

void TfrmReceivedForm::SetCellPictures() {
    // The messenger picture after the partner's name opens a chat with the partner.
    auto [messenger, chat] =
        QQCellPicture([this](int ARow) { return ValueAt(ARow, QStringLiteral("QQ")).toString(); });
    SetColumnPicture(PartnerNameField, std::move(messenger), std::move(chat));
    // A partner or books still to match show in red with the matching picture, which starts the matching.
    const QPixmap match(AppResourcePath(QStringLiteral("Skin/Grid/Match.png")));
    // A true flag means the match is still open, the reverse of how the field names read. With
    // IsBook true the cell shows "未匹配" in red with the picture; with false it shows "已匹配" with an
    // invalid colour and an empty pixmap. The tag tells the matching which of the two was clicked,
    // "1" for books and "2" for the partner.
    for (const auto& [field, tag] : {std::pair{"IsBook", "1"}, std::pair{"IsClient", "2"}}) {
        const QString name = QString::fromLatin1(field);
        const auto open = [this, name](int ARow) { return ValueAt(ARow, name).toBool(); };
        SetColumnRule(
            name,
            [open](const QModelIndex& AIndex) {
                return open(AIndex.row()) ? QStringLiteral("未匹配") : QStringLiteral("已匹配");
            },
            [open](const QModelIndex& AIndex) { return open(AIndex.row()) ? WinColor(255) : QColor(); });
        SetColumnPicture(
            name, [open, match](const QModelIndex& AIndex) { return open(AIndex.row()) ? match : QPixmap(); },
            [this, tag = QString::fromLatin1(tag)](const QModelIndex& AIndex) {
                // The document id is read out of the grid here, so the handler works with an id
                // and not with a row number that a sort or reload could shift.
                const QString id = ValueAt(AIndex.row(), IdField).toString();
                RunGuarded(QStringLiteral("DoGridImagClick"), [&] { DoGridImagClick(tag, id); });
            });
    }
}

void TfrmReceivedForm::DoGridImagClick(const QString& ATag, const QString& ADocId) {
    TfrmCustomerLoadForm::DoGridImagClick(ATag, ADocId);
    {
        // The inner block ends the hold before the partner form is told to refresh. That message
        // goes out even when no matching hook is installed.
        const TDialogScope hold(*this);
        if (ReceivedGridImagMatchInfo)
            ReceivedGridImagMatchInfo(*ListData, *DetailData, DocKind, IdField, ATag);
    }
    SendMessageByFormName(KindInfo().PartnerFormName, WM_REFRESH_DATA, 0, QStringLiteral("0"));
}

// Loads one page on a worker, then finishes on the calling side: selection, the form's own
// controls and the main window's counter. With ALocalOnly the download step is skipped and only
// the stored page is read.
void TfrmReceivedForm::DoGetData(bool ALocalOnly, TTableSearchCondition& ACondition, const QString& AReply) {
    TfrmCustomerLoadForm::DoGetData(ALocalOnly, ACondition, AReply);
    LoadEndedByError = false;
    const int kind = DocKind;
    const THandle handle = Handle();
    TMainFormFunc* controller = MainFormFunc.data();
    const TTableSearchCondition condition = ACondition;
    int downloaded = -1;
    // The lambda holds locals by reference and the code below reads downloaded, so this relies on
    // RunWorker returning only when the work has ended.
    RunWorker(QStringLiteral("加载") + KindInfo().Caption, [&] {
        TReceivedDocuments::TPage page = TReceivedDocuments::LoadPage(kind, condition);
        // Every load replaces the dataset objects themselves, so a raw pointer taken earlier with
        // get() must not be relied on afterwards.
        LoadMainData = std::move(page.LoadMain);
        LoadDetailData = std::move(page.LoadDetail);
        WorkData = std::move(page.Work);
        ListData = std::move(page.List);
        DetailData = std::move(page.Lines);
        if (kind == 0 && !page.ProcessedIds.isEmpty() && controller)
            controller->LoadTableStatus(page.ProcessedIds, lttOrderStatus, handle);
        if (!ALocalOnly)
            downloaded = Download(*LoadMainData, *LoadDetailData, AReply);
        if (!ListData->IsEmpty())
            ListData->Sort(QStringLiteral("CREATE_TIME DESC"));
    });
    if (downloaded == kLoadErrorReply) {
        // The reply's error object has told the user; the new page is not shown.
        LoadEndedByError = true;
        // ListData already points to the new page here. Returning now skips AfterLoad, the row
        // selection and the recount, and LoadEndedByError stays true until the next load clears
        // it.
        UnbindList();
        return;
    }
    SetDealValue(!ListData->IsEmpty());
    AfterLoad();
    ListData->First();
    if (!ListData->IsEmpty())
        cxgrdModyData->View()->selectRow(0);
    // A recount is requested only when the list and the main window disagree: 12 rows against a
    // counter of 10 send the message, 12 against 12 do not.
    if (ListData->RecordCount() != MainCounter())
        SendWindowMessage(MainFormHandle.load(), {KindInfo().RecountMsg, 0, 0, {}, {}});
}

// Copies the current row of ListData into a new workbench and runs it modally. A column the list
// lacks gives an empty text or a false flag, so the kinds can share this code although their
// columns may differ.
int TfrmReceivedForm::OpenWorkbench() {
    const TReceivedKind& kind = KindInfo();
    const auto text = [this](const QString& AField) {
        const Field* field = ListData->FindField(AField);
        return field ? field->AsString() : QString();
    };
    const auto flag = [this](const char* AField) {
        const Field* field = ListData->FindField(QString::fromLatin1(AField));
        return field && field->AsBoolean();
    };
    auto deal = NewForm<TfrmLoadOrderDeal>(this);
    deal->LocalPartnerName = text(kind.PartnerNameField);
    deal->TotalMYText = text(QStringLiteral("TOTAL_MY"));
    deal->TotalSYText = text(QStringLiteral("TOTAL_SY"));
    deal->PartnerCity = text(QStringLiteral("City"));
    deal->PartnerAddress = text(QStringLiteral("Address"));
    deal->PartnerLinkMan = text(QStringLiteral("LinkMan"));
    deal->PartnerTelephone = text(QStringLiteral("Telephone"));
    deal->IsClient = flag("IsClient");
    deal->IsBook = flag("IsBook");
    deal->DocId = text(kind.IdField);
    deal->LocalPartnerId = text(kind.PartnerIdField);
    deal->NetPartnerId = text(kind.NetPartnerIdField);
    deal->NetPartnerName = text(kind.NetPartnerNameField);
    deal->PartnerQQ = text(QStringLiteral("QQ"));
    deal->DocKind = DocKind;
    deal->ListState = FCondition.State;
    const TDialogScope hold(*this);
    const QString id = deal->DocId.trimmed();
    deal->DetailData = DetailData.get();
    deal->MasterData = ListData.get();
    // The workbench gets DetailData itself and not a copy, so the filter has to be in place before
    // exec. Being declared last, it is also the first to go, before the dialog hold and the
    // workbench.
    const TDocumentLinesScope lines(*DetailData, kind.IdField, id);
    deal->exec();
    return deal->DealResult;
}

int TfrmReceivedForm::DoMatchData() {
    TfrmCustomerLoadForm::DoMatchData();
    return OpenWorkbench();
}

bool TfrmReceivedForm::CheckCreate(bool) {
    return true;
}

// Gathers the rows, asks the user, then creates in two passes around the matching. The result is
// true only if at least one document was made; a refusal at any step returns false before anything
// is created.
bool TfrmReceivedForm::CreateTable(const TRowFilter& AFilter, bool ACurrentOnly) {
    TfrmCustomerLoadForm::CreateTable(AFilter, ACurrentOnly);
    const TDialogScope hold(*this);
    const THandle self = Handle();
    SendWindowMessage(MainFormHandle.load(), {WM_MAIN_PROGRESS_START, static_cast<qintptr>(self), 0, {}, {}});
    btnCreateBatch->setEnabled(false);
    // The destructor enables the button and ends the progress display on every way out, the early
    // returns and exceptions included. Without it a cancelled question would leave the button
    // disabled.
    struct TEnd {
        TfrmReceivedForm* Form;
        THandle Self;
        ~TEnd() {
            Form->btnCreateBatch->setEnabled(true);
            SendWindowMessage(MainFormHandle.load(),
                              {WM_MAIN_PROGRESS_END, static_cast<qintptr>(Self), 0, {}, {}});
        }
    } end{this, self};
    const QString hint = CreateHint();
    const QString orderType = OrderTypeText();
    PostPending(*ListData);
    if (!ACurrentOnly) {
        TReceivedDocuments::FillWork(*ListData, *WorkData, TickedFilter());
        if (WorkData->IsEmpty()) {
            ShowMsgEx(TReceivedFormRules::SelectCreateText(DocKind), itIcoExcl, this);
            return false;
        }
    } else {
        // Creating only the current document needs no ticks. WorkData is emptied so that rows
        // gathered by an earlier run do not reach the matching hook below.
        WorkData->EmptyDataSet();
    }
    // Asked after WorkData is settled, so an override can look at the gathered rows, and before
    // the user has to answer the question.
    if (!CheckCreate(ACurrentOnly))
        return false;
    if (!ShowMsgBox(QStringLiteral("提示"), TReceivedFormRules::CreateQuestion(DocKind, orderType), QString(),
                    this, itIcoQues))
        return false;
    // Both passes add to this counter, so it has to start at zero for each run: 3 documents in the
    // first pass and 2 after the matching report 5.
    CreatedCount = 0;
    const int kind = DocKind;
    const auto pass = [this, kind, &AFilter](bool ARecheck) {
        RunWorker(QStringLiteral("生成本地单据"), [this, kind, &AFilter, ARecheck] {
            QString ids;
            CreatedCount += TReceivedDocuments::CreatePass(kind, *ListData, *DetailData, AFilter, ids);
            if (ARecheck)
                TReceivedDocuments::Recheck(kind, *ListData, *DetailData);
        });
    };
    pass(false);
    if (kind == 0)
        DestroyAllGridImg();
    // Runs between the passes so that documents the user matches here can still be created by the
    // second one. Without a hook the second pass runs all the same, and it alone re-checks the
    // list afterwards.
    if (ReceivedSetMatchInfo)
        ReceivedSetMatchInfo(*ListData, *DetailData, *WorkData, kind);
    pass(true);
    if (CreatedCount > 0) {
        SendWindowMessage(MainFormHandle.load(), {KindInfo().RecountMsg, 0, 0, {}, {}});
        if (kind != 0)
            SetTableCount();
        ShowSpecialMsg(TReceivedFormRules::SuccessText(kind, CreatedCount, orderType), hint, itIcoOk, 11, 9,
                       0, 0, this);
    } else {
        ShowMsgEx(TReceivedFormRules::NothingCreatedText(kind, orderType), itIcoExcl, this);
    }
    SetDealValue(true);
    return CreatedCount > 0;
}

// Marks the ticked documents as deleted in the database and then drops them from the loaded lists,
// without a reload. The base class can refuse first, and no tick or a declined question also
// returns false.
bool TfrmReceivedForm::DeleteTable() {
    if (!TfrmCustomerLoadForm::DeleteTable())
        return false;
    PostPending(*ListData);
    const QStringList ids = TickedIds(*ListData, IdField);
    if (ids.isEmpty()) {
        ShowMsgEx(TReceivedFormRules::SelectDeleteText(DocKind), itIcoExcl, this);
        return false;
    }
    if (!ShowMsgBox(QStringLiteral("提示"), TReceivedFormRules::DeleteQuestion(DocKind), QString(), this,
                    itIcoQues))
        return false;
    // The worker gets its own copies of the kind and the ids and touches no member of the form.
    const int kind = DocKind;
    // The rows leave the list only once both marks are committed.
    RunWorker(QStringLiteral("删除单据"), [kind, ids] { TReceivedDocuments::SoftDelete(kind, ids); });
    DeleteADODataSet(*DetailData, IdField, ids);
    DeleteADODataSet(*ListData, IdField, ids);
    // Kinds 0 and 2 refresh the table count here, whereas after a creation it is kinds 1 and 2.
    if (DocKind != 1)
        SetTableCount();
    SendWindowMessage(MainFormHandle.load(), {KindInfo().RecountMsg, 0, 0, {}, {}});
    return true;
}

void TfrmReceivedForm::RefreshTableStatus(const QString& AReply) {
    TfrmCustomerLoadForm::RefreshTableStatus(AReply);
    if (!AReply.isEmpty())
        ApplyStatus(AReply);
}

// Reuses LoadMainData and LoadDetailData, replacing what the last load left in them. The ticked
// rows are copied into LoadMainData as the selection to export, while the export form receives the
// lines of all loaded documents.
void TfrmReceivedForm::btnOutClick() {
    PostPending(*ListData);
    LoadMainData = ListData->CloneLayout();
    LoadDetailData = DetailData->CloneLayout();
    TReceivedDocuments::FillWork(*ListData, *LoadMainData, TickedFilter());
    if (LoadMainData->IsEmpty()) {
        ShowMsgEx(TReceivedFormRules::SelectExportText(), itIcoExcl, this);
        return;
    }
    const TReceivedKind& kind = KindInfo();
    // Read before the dialog opens, so ExportClosed still knows which document was current if the
    // list has changed meanwhile. An empty list gives an empty id.
    const QString current = ListData->IsEmpty() ? QString() : ListData->FieldByName(IdField).AsString();
    auto excel = NewForm<TfrmExcelForm>(this);
    excel->SetSelectData(LoadMainData.get());
    excel->SetDetailData(DetailData.get());
    excel->SetColumns(kind.ExportFields, kind.ExportFormats, kind.ExportCaptions,
                      QStringLiteral("32;97;136;116;121;100"), true);
    excel->CheckField = QStringLiteral("IsTemp");
    excel->KeyField = IdField;
    excel->MasterTable = MainTable;
    excel->DetailTable = ItemTable;
    excel->DocKind = DocKind;
    int result = 0;
    {
        // The hold covers only the dialog; ExportClosed runs after it has ended.
        const TDialogScope hold(*this);
        result = excel->exec();
    }
    ExportClosed(result, current);
}

} // namespace tessaro
