/*
 * Sends purchase orders to the platform and keeps what an accepted order leaves behind locally.
 * UpOrderData clears the previous result, lets the check hook thin out the orders and passes on to
 * CurrentUpOrderData, which runs the base class's upload loop with DoUpOrderData as its callback.
 * UpData builds and posts the request for a single order. The search, count and read hooks do
 * nothing here, so an adapter has to override them to supply orders. The upload steps share the
 * column names held in UpMainFields and UpDetailFields.
 */
#include "business/uOrderBussinessUtils.h"

#include "ReceiveTableXMLInfo.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/uURLUtils.h"
#include "text/uFunctionUitls_Text.h"

#include <QUrl>

namespace tessaro {

std::unique_ptr<TOrderCorvell> OrderBunessiness;

// Key, PartnerName and ErpBookId, which the upload methods read, are not assigned in this
// constructor; they must hold the adapter's column names before an upload runs.
TOrderCorvell::TOrderCorvell()
    : UpMainFields(std::make_unique<TUpOrderMain>()), UpDetailFields(std::make_unique<TUpOrderDetail>()) {
    TUpOrderMain& main = *UpMainFields;
    main[TUpOrderMain::Select] = QStringLiteral("IsSelect");
    main[TUpOrderMain::IsClient] = QStringLiteral("IsClient");
    main[TUpOrderMain::Memo] = QStringLiteral("Memo");
    main[TUpOrderMain::MarkFlag] = QStringLiteral("MarkFlag");
    main[TUpOrderMain::PartnerId] = QStringLiteral("RCOM_ID");
    main[TUpOrderMain::PartnerCompanyName] = QStringLiteral("RCompany_Name");
    (*UpDetailFields)[TUpOrderDetail::PlatformBookId] = QStringLiteral("RBOOK_ID");
    (*UpDetailFields)[TUpOrderDetail::ExtIsbn] = QStringLiteral("Ext_ISBN");
}

QString TOrderCorvell::UpData(TUpArguRecord& AUpArguRecord) {
    const QString none = QStringLiteral("0");
    if (!AUpArguRecord.MainData || AUpArguRecord.MainData->IsEmpty())
        return none;
    // The default is written back into the caller's record, so the caller sees the call type that
    // was really sent.
    if (AUpArguRecord.CallTypeValue.trimmed().isEmpty())
        AUpArguRecord.CallTypeValue = QStringLiteral("1");
    const QString prefix =
        AUpArguRecord.LogName.isEmpty() ? QStringLiteral("UpOrder") : AUpArguRecord.LogName;
    try {
        TUrlDocument document;
        document.Path = QStringLiteral("/sendOrder.html");
        // Both values are encoded so that a character such as '&' inside one cannot begin another
        // parameter.
        document.Query = QStringLiteral("&callType=") + UrlEncoded(AUpArguRecord.CallTypeValue) +
                         QStringLiteral("&orderType=") + UrlEncoded(AUpArguRecord.OrderTypeValue);
        // Node names and column lists pair up by position: the first list belongs to "order", the
        // second to "orderItem". Keep both lists the same length and in the same order.
        document.NodeNames = {QStringLiteral("order"), QStringLiteral("orderItem")};
        document.XmlNames = {
            QStringLiteral("erpOrderNo;supplierId;orderTime;supplierName;postscript"),
            QStringLiteral("qmlBookId;amount;isbn;bookName;price;discount;erpBookId;author;publishComCode;"
                           "codeErpCatalog;publishDate;binding;format;edition;pageNum;publishComName;"
                           "localCreateTime;localBookCode;packageSize;orderNo;bookId;unpublished")};
        document.MasterLevel = 1;
        document.LogPrefix = prefix;
        document.MessageType = QStringLiteral("sendOrder");
        document.Title = QStringLiteral("上传报订单");
        return PostUrlDocument(AUpArguRecord, document).value_or(none);
    } catch (const std::exception& e) {
        // A failed request ends here as a log entry and the "0" reply, so one bad order does not
        // throw into the caller.
        LogFailure(QStringLiteral("UpOrderData"), QStringLiteral("上传报订单"), e);
    }
    return none;
}

QString TOrderCorvell::DoSearchOrderData(const TQryUPFields& /*AFields*/) {
    return {};
}

int TOrderCorvell::CheckUpOrderData(Dataset& /*AMainData*/) {
    return 0;
}

// Key serves twice: it identifies the order in the dataset and is also the value stored in the
// Order_ID column of the mark table.
bool TOrderCorvell::DoUpOrderData(Dataset& AMainData, Dataset& ADetailData, const QString& /*ACallType*/,
                                  bool AShowError, QString& AReply, TADOConnection* /*AConn*/) {
    TAcceptedDocuments what;
    what.KeyField = (*UpMainFields)[TUpOrderMain::Key];
    what.MarkTable = DataTable->GetKX_Order();
    what.MarkKeyColumn = QStringLiteral("Order_ID");
    what.MarkValueField = (*UpMainFields)[TUpOrderMain::Key];
    what.PartnerField = (*UpMainFields)[TUpOrderMain::PartnerId];
    what.BookField = (*UpDetailFields)[TUpOrderDetail::ErpBookId];
    what.MappingsFirst = true;
    what.LogName = QStringLiteral("UpOrderData");
    return KeepUrlReply(what, AMainData, ADetailData, AShowError, AReply);
}

void TOrderCorvell::DoGetUpOrderData(Dataset& /*AMainData*/, Dataset& /*ADetailData*/, Dataset& /*AThird*/,
                                     Dataset& /*AFourth*/, const TQryUPFields& /*AFields*/, bool /*AFlag*/) {}

bool TOrderCorvell::UpOrderData(Dataset& AMainData, Dataset& ADetailData, int& ACount,
                                const QString& ACallType, bool AShowError, TADOConnection* /*AConn*/) {
    // CurrentUpOrderData takes FUploadLock again on the same thread, so the mutex has to be a
    // recursive one. Holding it from here keeps the reset, the check and the upload together as
    // one step for other threads.
    std::lock_guard lock(FUploadLock);
    SetUpTableRetValue({}, {}, {}, 0);
    // Must run before the loop, because orders that the hook removes from AMainData are then no
    // longer there to be sent.
    ACount = CheckUpOrderData(AMainData);
    return CurrentUpOrderData(AMainData, ADetailData, ACallType, AShowError, nullptr);
}

int TOrderCorvell::GetOrderCount() {
    return 0;
}

void TOrderCorvell::GetUpOrderData(Dataset& AMainData, Dataset& ADetailData, Dataset& AThird,
                                   Dataset& AFourth, const TQryUPFields& AFields, bool AFlag) {
    DoGetUpOrderData(AMainData, ADetailData, AThird, AFourth, AFields, AFlag);
}

QString TOrderCorvell::SearchOrderData(const TQryUPFields& AFields) {
    return DoSearchOrderData(AFields);
}

// Calling this directly skips the reset and the check that UpOrderData does first.
bool TOrderCorvell::CurrentUpOrderData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType,
                                       bool AShowError, TADOConnection* AConn) {
    std::lock_guard lock(FUploadLock);
    TUploadFamily family;
    family.KeyField = (*UpMainFields)[TUpOrderMain::Key];
    family.PartnerField = (*UpMainFields)[TUpOrderMain::PartnerId];
    family.NameField = (*UpMainFields)[TUpOrderMain::PartnerName];
    family.ComType = 1;
    family.RouterReplies = false;
    return RunUploadLoop(family, AMainData, ADetailData,
                         [&](Dataset& AMain, Dataset& ADetail, QString& AReply) {
                             return DoUpOrderData(AMain, ADetail, ACallType, AShowError, AReply, AConn);
                         });
}

void TOrderCorvell::UpdateStatus(const QString& AReply, const QString& AIdField, Dataset& ADataSet) {
    if (AReply.isEmpty())
        return;
    const TUpOrderStatus status(AReply, ErrorClass<TXMLErrorMessage>);
    ApplyStatus(status, AIdField, ADataSet);
}

} // namespace tessaro
