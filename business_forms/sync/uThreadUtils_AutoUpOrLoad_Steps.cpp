/*
 * Runs the steps of a background thread that turn received documents into local ones, upload local
 * documents, fetch books and push stock figures. The creation steps and the upload steps each
 * describe themselves in a static table of texts, field names and callables, and one shared runner
 * per group carries the table out. Each runner ends by calling the counter the step passed in,
 * then refreshes a form and shows a desktop message if there is something to report. Stock goes
 * through its own pass in batches, and its high-water text is stored only after a pass succeeded.
 * The steps share global access and business objects, among them CreateTableWork, from which a
 * creation step reads back what it has just created.
 */
#include "WindowMessageDispatcher.h"
#include "WorkFuncFieldUtils.h"
#include "base/AccessCallUtils.h"
#include "base/AccessManagerGlobals.h"
#include "business/BookCorvell.h"
#include "business/CreateTableUtils.h"
#include "business/PxBussinessUtils.h"
#include "business/StockBussinessUtils.h"
#include "business/THBussinessUtils.h"
#include "business/uOrderBussinessUtils.h"
#include "database/uDBUtils.h"
#include "database/uDBUtils_Dataset.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "matching/uTableFuncUtils.h"
#include "ordering/OrderAccessUtils.h"
#include "platform/uClientComUtils.h"
#include "platform/uPurviewUtils.h"
#include "received/PXAccessUtils.h"
#include "received/ReceiveBatchCheck.h"
#include "received/THAccessUtils.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"
#include "uThreadUtils_AutoUpOrLoad.h"
#include "uThreadUtils_OwedReports.h"

#include <functional>

namespace tessaro {

namespace {

// Rows copied into one batch, and also rows cut from the front of the full set afterwards. Both
// calls have to use the same number, otherwise rows would be skipped or sent twice.
constexpr int kStockBatch = 1000;

// Reads the handle anew on each call instead of keeping a copy, so a message goes to the handle
// that is current at that moment.
THandle MainWindow() {
    return MainFormInfo.Handle.load();
}

void ShowDesktopMessage(const QString& AText) {
    TWindowMessage message;
    message.Msg = WM_DESKTOP_MESSAGE;
    message.WText = AText;
    SendWindowMessage(MainWindow(), message);
}

using TPendingCall = std::function<void(TDataSetPtr& ADocuments, TDataSetPtr& AItems)>;
using TCreator = bool (TCreateTableWorkBase::*)(Dataset&, Dataset&, TProgressDisplay*);

/// What differs between the three creation steps.
struct TCreateStep {
    QString Caption;
    // Has to leave both pointers set, because the runner dereferences them straight away.
    TPendingCall OpenPending;
    QString KeyList;
    QString PartnerIdField;
    QString PartnerNameField;
    // Goes to AnalyseStoredDocuments as well as CheckNeedModifyData, so both work on the same sort
    // of document: 1 for orders, 2 for allots, 3 for rejects.
    int Kind;
    // Called on the shared CreateTableWork. The runner takes the result from CreatedIDs and not
    // from the returned bool.
    TCreator Creator;
    // Has to fit Creator: CreatedIDs is asked for this kind, so a mismatched pair would count the
    // wrong documents.
    TCreateTableKind CreatedKind;
    TReceiveKind ReportKind;
    QString FormName;
    // Follows the number directly and therefore begins with a space: 3 created orders give "已成功生成
    // 3 笔 批销单, 请查收!".
    QString ToastTail;
    QString Routine;
    QString LogTitle;
};

// Analyses what is stored, opens the pending documents, checks them against books and partners,
// and lets the creator work on the ready ones only. The order matters, since each stage works on
// what the one before it left.
void RunCreateStep(TBaseThread& AThread, const TCreateStep& AStep, const std::function<void()>& ACounter) {
    AThread.SetCaption(AStep.Caption);
    int created = 0;
    try {
        // Documents an outage or a crash left stored but unanalysed become claimable only through this.
        AnalyseStoredDocuments(AStep.Kind);
        TDataSetPtr documents, items;
        AStep.OpenPending(documents, items);
        TBookBussinessSource books;
        TPartnerBussinessSource partners;
        // Runs before this step sets its own filter, so documents that are not ready yet pass
        // through the check too.
        CheckNeedModifyData(nullptr, *documents, *items, AStep.KeyList, QStringLiteral("EXT_ISBN"),
                            AStep.PartnerIdField, AStep.PartnerNameField, AStep.Kind, books, partners);
        if (!documents->IsEmpty()) {
            // With the filter on, the inner IsEmpty looks at ready documents only: with five
            // pending and none ready, the outer test passes, the inner one does not, and the
            // creator is not called.
            documents->SetFilter(ReceivedDocumentReady);
            documents->SetFiltered(true);
            // The creator claims each document atomically and leaves its report owed in the same commit;
            // the ids it lists are those it really wrote.
            if (!documents->IsEmpty()) {
                (CreateTableWork.get()->*AStep.Creator)(*documents, *items, nullptr);
                // The ids come as one comma-separated text. Skipping empty parts matters for an
                // empty list: splitting an empty text would otherwise yield one empty part and
                // count as 1 document.
                const QString ids = CreateTableWork->CreatedIDs(AStep.CreatedKind).trimmed();
                created += static_cast<int>(ids.split(u',', Qt::SkipEmptyParts).size());
                // On a stop the reports stay owed with their documents and go out at the next start.
                if (created > 0 && !AThread.Terminated())
                    SendOwedReports({AStep.ReportKind});
            }
            // Switched off before the predicate is cleared, so the set is at no point filtering
            // without one.
            documents->SetFiltered(false);
            documents->SetFilter({});
        }
        // Runs even if nothing was created; only an exception skips it. The refresh and the
        // message below do depend on the count.
        ACounter();
        if (created > 0) {
            SendMessageByFormName(AStep.FormName, WM_REFRESH_DATA, 0, QStringLiteral("0"));
            ShowDesktopMessage("已成功生成 " + QString::number(created) + AStep.ToastTail);
        }
    } catch (const std::exception& e) {
        // A std::exception ends this step only and does not reach the caller. Documents created
        // before it was thrown get no refresh or message from this run.
        LogFailure(AStep.Routine, AStep.LogTitle, e);
    }
}

/// What differs between the three upload steps.
struct TUploadStep {
    QString Caption;
    // Fills four sets, of which the runner hands only the first two on to Upload.
    std::function<void(Dataset& AMain, Dataset& ADetail, Dataset& AThird, Dataset& AFourth,
                       const TQryUPFields& AFields)>
        Load;
    std::function<bool(Dataset& AMain, Dataset& ADetail, int& ACount)> Upload;
    QString HighWaterRow; ///< empty: none
    QString FormName;
    QString ToastTail;
    QString Routine;
    QString LogTitle;
};

// Tests the row the dataset stands on, as a filter predicate does, and looks at nothing but its
// IsClient field.
bool SendableToPlatform(const Dataset& ADocuments) {
    return ADocuments.FieldByName(QStringLiteral("IsClient")).AsBoolean();
}

// Loads the candidates, narrows them to the sendable ones, uploads, and only then writes the
// high-water row. A refused or failed upload leaves the stored mark as it was.
void RunUploadStep(TBaseThread& AThread, const TUploadStep& AStep, const std::function<void()>& ACounter) {
    AThread.SetCaption(AStep.Caption);
    try {
        Dataset main, detail, third, fourth;
        TQryUPFields fields;
        fields.Number1 = 0;
        fields[4] = QStringLiteral("1");
        fields[5] = QStringLiteral("50");
        AStep.Load(main, detail, third, fourth, fields);
        // Only the main set is filtered. The detail set goes to Upload as loaded, still holding
        // the lines of documents the filter hides.
        main.SetFilter(SendableToPlatform);
        main.SetFiltered(true);
        // Taken with the filter on and before the upload, which receives the set by reference and
        // could change it. With 10 documents loaded and 7 of them marked IsClient, the message
        // speaks of 7.
        const int count = main.RecordCount();
        int dropped = 0;
        const bool uploaded = AStep.Upload(main, detail, dropped);
        // The mark follows the platform's acceptance; nothing reads its value but the server time says when.
        if (uploaded && !AStep.HighWaterRow.isEmpty())
            UpdateParamValue(AStep.HighWaterRow, GetTodayDateTime());
        main.SetFiltered(false);
        main.SetFilter({});
        main.First();
        // Recounts after a refused upload as well, since only an exception gets past this call.
        ACounter();
        if (uploaded) {
            // An accepted upload refreshes the form even when no document was sendable. The
            // message also needs a count above zero, so nobody is told that 0 documents were sent.
            SendMessageByFormName(AStep.FormName, WM_REFRESH_DATA, 0, QStringLiteral("0"));
            if (count > 0)
                ShowDesktopMessage("已成功发送 " + QString::number(count) + AStep.ToastTail);
        }
    } catch (const std::exception& e) {
        LogFailure(AStep.Routine, AStep.LogTitle, e);
    }
}

/// One stock pass: the selection, then batches of kStockBatch rows from the front of the full dataset.
/// False when the selection gave nothing or a batch was refused; the high-water text is then cleared.
bool StockPass(bool AIsB2C, QString& AHighWater, std::unique_ptr<Dataset>& ARows) {
    std::unique_ptr<Dataset> total, batch;
    StockBussiness->GetStockData(total, batch, ARows, AHighWater, QString(), AIsB2C);
    // A null pointer means there was no selection. A selection that exists but has no rows passes
    // this test, skips the loop and returns true with its high-water text kept.
    if (!total || !batch) {
        AHighWater.clear();
        return false;
    }
    // Ends when the full set has been used up: 2500 rows go out as 1000, 1000 and 500.
    while (!total->IsEmpty()) {
        // The same batch set serves every round, so the rows of the round before have to go first
        // or they could be sent again.
        DeleteADODataSet(*batch);
        CopyDataSet(*total, *batch, kStockBatch, {}, {}, {}, nullptr, false);
        // Batches accepted earlier stay sent. If the second of three is refused, the first 1000
        // rows have gone out, but the cleared text keeps the caller from storing a new mark, so
        // the pass does not count as done.
        if (!StockBussiness->UpStockData(*batch, QStringLiteral("2"), AIsB2C)) {
            AHighWater.clear();
            return false;
        }
        // Cut only after the batch was accepted, and from the front, where the copy was taken.
        DeleteADODataSet(*total, kStockBatch);
    }
    return true;
}

} // namespace

void TAutoUpOrLoadThread::LoadOrderTableOrCreateTable() {
    // Built once, on the first call, and shared by all later calls and threads. It must therefore
    // hold nothing that belongs to one thread object, which is why the counter that captures this
    // is passed separately.
    static const TCreateStep step{.Caption = QStringLiteral("自动下载报订单或生成本地批销单"),
                                  .OpenPending =
                                      [](TDataSetPtr& ADocuments, TDataSetPtr& AItems) {
                                          // The loader fills these as well, but the step needs
                                          // only the last two sets; these are released when the
                                          // lambda returns.
                                          TDataSetPtr d1, d2, d3, d4;
                                          OrderAccess->GetLoadOrderDataEx(d1, d2, d3, d4, ADocuments, AItems);
                                      },
                                  .KeyList = QStringLiteral("ORDER_ID;CLIENT_ID;NetCLIENT_ID"),
                                  .PartnerIdField = QStringLiteral("CLIENT_ID"),
                                  .PartnerNameField = QStringLiteral("CLIENT_NAME"),
                                  .Kind = 1,
                                  .Creator = &TCreateTableWorkBase::CreateTableXS,
                                  .CreatedKind = TCreateTableKind::XS,
                                  .ReportKind = TReceiveKind::Order,
                                  .FormName = QStringLiteral("frmLoadOrder"),
                                  .ToastTail = QStringLiteral(" 笔 批销单, 请查收!"),
                                  .Routine = QStringLiteral("LoadOrderTable"),
                                  .LogTitle = QStringLiteral("自动下载报订单")};
    RunCreateStep(*this, step, [this] { GetOrderCount(); });
}

void TAutoUpOrLoadThread::LoadRationTableOrCreateTable() {
    // Same route as for orders, with the supplier as the partner: the key list and both partner
    // fields name SUPPLIER columns, and CreateTableJH is paired with the JH id list.
    static const TCreateStep step{.Caption = QStringLiteral("下载我收到的进货单或生成本地进货单"),
                                  .OpenPending =
                                      [](TDataSetPtr& ADocuments, TDataSetPtr& AItems) {
                                          TDataSetPtr d1, d2, d3, d4, d5;
                                          PXAccess->GetLoadRationDataEx(d1, d2, d3, d4, d5, ADocuments,
                                                                        AItems, nullptr);
                                      },
                                  .KeyList = QStringLiteral("ALLOT_ID;SUPPLIER_ID;NetSUPPLIER_ID"),
                                  .PartnerIdField = QStringLiteral("SUPPLIER_ID"),
                                  .PartnerNameField = QStringLiteral("SUPPLIER_NAME"),
                                  .Kind = 2,
                                  .Creator = &TCreateTableWorkBase::CreateTableJH,
                                  .CreatedKind = TCreateTableKind::JH,
                                  .ReportKind = TReceiveKind::Allot,
                                  .FormName = QStringLiteral("frmLoadRation"),
                                  .ToastTail = QStringLiteral(" 笔 进货单, 请查收!"),
                                  .Routine = QStringLiteral("LoadRationTable"),
                                  .LogTitle = QStringLiteral("自动下载进货单")};
    RunCreateStep(*this, step, [this] { GetRationCount(); });
}

void TAutoUpOrLoadThread::LoadTHTableOrCreateTable() {
    // The partner is the client again, as for orders, while the document key is REJECT_ID.
    // CreateTableXT goes with the XT id list and the Reject reports.
    static const TCreateStep step{.Caption = QStringLiteral("下载我收到的退货单或生成本地退货单"),
                                  .OpenPending =
                                      [](TDataSetPtr& ADocuments, TDataSetPtr& AItems) {
                                          TDataSetPtr d1, d2, d3, d4, d5;
                                          THAccess->GetLoadRejectDataEx(d1, d2, d3, d4, d5, ADocuments,
                                                                        AItems, nullptr);
                                      },
                                  .KeyList = QStringLiteral("REJECT_ID;CLIENT_ID;NetCLIENT_ID"),
                                  .PartnerIdField = QStringLiteral("CLIENT_ID"),
                                  .PartnerNameField = QStringLiteral("CLIENT_NAME"),
                                  .Kind = 3,
                                  .Creator = &TCreateTableWorkBase::CreateTableXT,
                                  .CreatedKind = TCreateTableKind::XT,
                                  .ReportKind = TReceiveKind::Reject,
                                  .FormName = QStringLiteral("frmLoadTH"),
                                  .ToastTail = QStringLiteral(" 笔 退货单, 请查收!"),
                                  .Routine = QStringLiteral("LoadTHTable"),
                                  .LogTitle = QStringLiteral("自动下载退货单")};
    RunCreateStep(*this, step, [this] { GetTHCount(); });
}

void TAutoUpOrLoadThread::UpPXTable() {
    // Static for the same reason as the creation tables: it is shared between calls and holds no
    // thread state. The named high-water row receives the server time after an accepted upload.
    static const TUploadStep step{
        .Caption = QStringLiteral("自动上传本地批销单"),
        .Load =
            [](Dataset& AMain, Dataset& ADetail, Dataset& AThird, Dataset& AFourth,
               const TQryUPFields& AFields) {
                PXBusiness->GetUpPXData(AMain, ADetail, AThird, AFourth, AFields, false);
            },
        .Upload =
            [](Dataset& AMain, Dataset& ADetail, int& ACount) {
                return PXBusiness->UpPxData(AMain, ADetail, ACount, QStringLiteral("2"), false, nullptr);
            },
        .HighWaterRow = QStringLiteral("SEND_ALLOT_HW"),
        .FormName = QStringLiteral("frmUpPX"),
        .ToastTail = QStringLiteral(" 笔 批销单, 请确认!"),
        .Routine = QStringLiteral("UpPXTable"),
        .LogTitle = QStringLiteral("自动发送批销单")};
    RunUploadStep(*this, step, [this] { GetPxCount(); });
}

void TAutoUpOrLoadThread::UpTHTable() {
    // Differs from the allot upload in going through THBusiness and in keeping a mark row of its
    // own, so the two uploads move their marks independently.
    static const TUploadStep step{
        .Caption = QStringLiteral("自动上传本地退货单"),
        .Load =
            [](Dataset& AMain, Dataset& ADetail, Dataset& AThird, Dataset& AFourth,
               const TQryUPFields& AFields) {
                THBusiness->GetUpTHData(AMain, ADetail, AThird, AFourth, AFields, false);
            },
        .Upload =
            [](Dataset& AMain, Dataset& ADetail, int& ACount) {
                return THBusiness->UpTHData(AMain, ADetail, ACount, QStringLiteral("2"), false, nullptr);
            },
        .HighWaterRow = QStringLiteral("SEND_REJECT_HW"),
        .FormName = QStringLiteral("frmUpTH"),
        .ToastTail = QStringLiteral(" 笔 退货单, 请确认!"),
        .Routine = QStringLiteral("UpTHTable"),
        .LogTitle = QStringLiteral("自动发送退货单")};
    RunUploadStep(*this, step, [this] { GetUpTHCount(); });
}

void TAutoUpOrLoadThread::UpOrderTable() {
    // The empty high-water row makes the runner skip UpdateParamValue, while the count, refresh
    // and message work as in the other uploads.
    static const TUploadStep step{.Caption = QStringLiteral("自动上传本地报订单"),
                                  .Load =
                                      [](Dataset& AMain, Dataset& ADetail, Dataset& AThird, Dataset& AFourth,
                                         const TQryUPFields& AFields) {
                                          OrderBunessiness->GetUpOrderData(AMain, ADetail, AThird, AFourth,
                                                                           AFields, false);
                                      },
                                  .Upload =
                                      [](Dataset& AMain, Dataset& ADetail, int& ACount) {
                                          return OrderBunessiness->UpOrderData(
                                              AMain, ADetail, ACount, QStringLiteral("2"), false, nullptr);
                                      },
                                  .HighWaterRow = {}, // orders keep no mark
                                  .FormName = QStringLiteral("frmUpOrder"),
                                  .ToastTail = QStringLiteral(" 笔 报订单, 请确认!"),
                                  .Routine = QStringLiteral("UpOrderTable"),
                                  .LogTitle = QStringLiteral("自动发送报订单")};
    RunUploadStep(*this, step, [this] { GetUpOrderCount(); });
}

// Downloads books round by round and matches each round before fetching the next. There is no
// catch here, so an exception goes on to the caller.
void TAutoUpOrLoadThread::LoadBookData() {
    SetCaption(QStringLiteral("正在下载图书服务"));
    TBookMatch matcher(std::make_unique<TBookBussinessSource>());
    TDataSetPtr books;
    // Opened with a condition that yields no rows: only the columns are wanted, and the empty set
    // then serves as the buffer for each download.
    BaseAccess->GetData(books, DataTable->GetKX_RECEIVE_ORDER_ITEM() + CurrentSqlDialect().noLockHint(),
                        TSqlFilter::NoRow());
    // A request to stop is noticed between rounds, so a round under way is still matched and
    // announced.
    while (!Terminated()) {
        DeleteADODataSet(*books);
        if (!BookBussiness->DownLoadBook(books))
            break;
        // A successful download without rows skips the matching but does not end the loop; a false
        // result or a stop does.
        if (!books->IsEmpty()) {
            // A plain pointer to a set that books still owns. It is taken anew in each round
            // because the download is given the owning pointer itself.
            matcher.DetailSet = books.get();
            matcher.MatchBookByDataSet();
            PostWindowMessage(MainWindow(), WM_RECOUNT_PENDING_BOOKS, 0, 0);
        }
    }
}

// Runs the B2B pass, then the B2C pass if the purview allows it. Each pass has its own mark, so a
// refusal in one does not hold back the other.
void TAutoUpOrLoadThread::UpStockInfo() {
    SetCaption(QStringLiteral("正在同步图书库存信息"));
    try {
        QString b2bMark;
        {
            // Scoped so that the rows of the first pass are released before the second selection
            // is loaded.
            std::unique_ptr<Dataset> rows;
            if (StockPass(false, b2bMark, rows) && rows)
                StockBussiness->DealRetInfo(*rows);
        }
        if (PurviewManager && PurviewManager->CheckB2CBookUpLoad()) {
            QString b2cMark;
            std::unique_ptr<Dataset> rows;
            if (StockPass(true, b2cMark, rows) && !b2cMark.isEmpty())
                UpdateParamValue(QStringLiteral("B2C_SEND_BOOK_INVENTORY_HW"), b2cMark);
        }
        // Written last, after the B2C pass, so an exception there leaves this mark unwritten too.
        // An empty text means the pass failed or gave no mark, and the stored value stays.
        if (!b2bMark.isEmpty())
            UpdateParamValue(QStringLiteral("SEND_BOOK_INVENTORY_HW"), b2bMark);
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("UpStockInfo"), QStringLiteral("自动上传库存"), e);
    }
}

} // namespace tessaro
