/*
 * Sends return documents to the platform one at a time and records accepted ones in the KX_JH
 * table. UpTHData clears earlier results and lets CheckUpTHData drop documents that are already
 * marked, then CurrentUpTHData passes the rest to DoUpTHData through the shared upload loop.
 * UpData builds and posts a single request, while DoUpTHData describes how an accepted reply is
 * stored. The two field records connect the dataset columns with these steps, so their names must
 * be complete before an upload starts.
 */
#include "business/THBussinessUtils.h"

#include "ReceiveTableXMLInfo.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/uURLUtils.h"
#include "text/uFunctionUitls_Text.h"

#include <QUrl>

namespace tessaro {

std::unique_ptr<TTHBusinessBase> THBusiness;

TTHBusinessBase::TTHBusinessBase()
    : UpMainFields(std::make_unique<TUpTHMain>()), UpDetailFields(std::make_unique<TUpTHDetail>()) {
    // Only columns with fixed names are set here. Key, DocumentId, PartnerName and ErpBookId are
    // read by the upload methods below and have to be assigned before those run.
    TUpTHMain& main = *UpMainFields;
    main[TUpTHMain::Select] = QStringLiteral("IsSelect");
    main[TUpTHMain::IsClient] = QStringLiteral("IsClient");
    main[TUpTHMain::Memo] = QStringLiteral("Memo");
    main[TUpTHMain::MarkFlag] = QStringLiteral("MarkFlag");
    main[TUpTHMain::PartnerId] = QStringLiteral("RCOM_ID");
    main[TUpTHMain::PartnerCompanyName] = QStringLiteral("RCompany_Name");
    (*UpDetailFields)[TUpTHDetail::PlatformBookId] = QStringLiteral("RBOOK_ID");
    (*UpDetailFields)[TUpTHDetail::ExtIsbn] = QStringLiteral("Ext_ISBN");
}

QString TTHBusinessBase::UpData(TUpArguRecord& AUpArguRecord) {
    QString result;
    if (!AUpArguRecord.MainData || AUpArguRecord.MainData->IsEmpty())
        return result;
    const QString prefix = AUpArguRecord.LogName.isEmpty() ? QStringLiteral("UpTH") : AUpArguRecord.LogName;
    try {
        TUrlDocument document;
        document.Path = QStringLiteral("/sendReject.html");
        document.Query = QStringLiteral("&callType=") + UrlEncoded(AUpArguRecord.CallTypeValue);
        // NodeNames and XmlNames run in parallel, one entry per nesting level: the outer
        // sendRejects has no fields of its own, reject carries the document's fields and
        // rejectItem those of a book line. Adding or removing a level means changing both lists.
        document.NodeNames = {QStringLiteral("sendRejects"), QStringLiteral("reject"),
                              QStringLiteral("rejectItem")};
        document.XmlNames = {
            QString(), QStringLiteral("erpRejectNo;supplierId;rejectTime;supplierName;postscript"),
            QStringLiteral(
                "bookId;rejectAmount;extIsbn;isbn;bookName;price;discount;erpBookId;author;publishCom;"
                "codeErpCatalog;publishDate;binding;format;edition;pageNum;publishComName;"
                "localCreateTime;localBookCode;packageSize;orderNo")};
        document.MasterLevel = 2;
        document.LogPrefix = prefix;
        document.MessageType = QStringLiteral("sendReject");
        document.Title = QStringLiteral("上传退货单");
        // A request without a result becomes an empty string, the same answer the caller gets
        // after an exception.
        result = PostUrlDocument(AUpArguRecord, document).value_or(QString());
    } catch (const std::exception& e) {
        result.clear();
        CreateErrorLogInfo(nullptr, LogKey(prefix + QStringLiteral("Data")), QStringLiteral("UpTHData"),
                           QStringLiteral("上传退货单"), QString::fromUtf8(e.what()), true);
    }
    return result;
}

QString TTHBusinessBase::DoSearchTHData(const TQryUPFields& /*AFields*/) {
    return {};
}

int TTHBusinessBase::CheckUpTHData(Dataset& /*AMainData*/) {
    return 0;
}

bool TTHBusinessBase::DoUpTHData(Dataset& AMainData, Dataset& ADetailData, const QString& /*ACallType*/,
                                 bool AShowError, QString& AReply, TADOConnection* /*AConn*/) {
    TAcceptedDocuments what;
    what.KeyField = (*UpMainFields)[TUpTHMain::Key];
    what.MarkTable = DataTable->GetKX_JH();
    what.MarkKeyColumn = QStringLiteral("jh_id");
    what.MarkValueField = (*UpMainFields)[TUpTHMain::DocumentId];
    what.PartnerField = (*UpMainFields)[TUpTHMain::PartnerId];
    what.BookField = (*UpDetailFields)[TUpTHDetail::ErpBookId];
    // With the mark first, a failure in between could leave a marked return without its book
    // mappings, and marked returns are removed by CheckUpTHData before the next upload.
    what.MappingsFirst = true;
    what.LogName = QStringLiteral("UpTHData");
    return KeepUrlReply(what, AMainData, ADetailData, AShowError, AReply);
}

void TTHBusinessBase::DoGetUpTHData(Dataset& /*AMainData*/, Dataset& /*ADetailData*/, Dataset& /*AThird*/,
                                    Dataset& /*AFourth*/, const TQryUPFields& /*AFields*/, bool /*AFlag*/) {}

int TTHBusinessBase::GetTHCount() {
    return 0;
}

void TTHBusinessBase::GetTHAmount(Dataset& /*ADataSet*/, QString& /*ABookIds*/, QString& /*AClientIds*/) {}

void TTHBusinessBase::GetUpTHData(Dataset& AMainData, Dataset& ADetailData, Dataset& AThird, Dataset& AFourth,
                                  const TQryUPFields& AFields, bool AFlag) {
    DoGetUpTHData(AMainData, ADetailData, AThird, AFourth, AFields, AFlag);
}

QString TTHBusinessBase::SearchTHData(const TQryUPFields& AFields) {
    return DoSearchTHData(AFields);
}

bool TTHBusinessBase::UpTHData(Dataset& AMainData, Dataset& ADetailData, int& ACount,
                               const QString& ACallType, bool AShowError, TADOConnection* AConn) {
    // Held until the loop ends, so the check and the upload form one step for other threads.
    // CurrentUpTHData locks the same mutex again on this thread, which requires a recursive mutex.
    std::lock_guard lock(FUploadLock);
    SetUpTableRetValue({}, {}, {}, 0);
    // Must come before the loop, which would otherwise be given marked returns again. ACount
    // receives the number removed, not the number uploaded; with the hook of this class it is 0.
    ACount = CheckUpTHData(AMainData);
    return CurrentUpTHData(AMainData, ADetailData, ACallType, AShowError, AConn);
}

bool TTHBusinessBase::CurrentUpTHData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType,
                                      bool AShowError, TADOConnection* AConn) {
    std::lock_guard lock(FUploadLock);
    TUploadFamily family;
    family.KeyField = (*UpMainFields)[TUpTHMain::Key];
    family.PartnerField = (*UpMainFields)[TUpTHMain::PartnerId];
    family.NameField = (*UpMainFields)[TUpTHMain::PartnerName];
    family.ComType = 1;
    // DoUpTHData handles the replies as those of a URL request, through KeepUrlReply, so the loop
    // is told not to expect router replies.
    family.RouterReplies = false;
    return RunUploadLoop(family, AMainData, ADetailData,
                         [&](Dataset& AMain, Dataset& ADetail, QString& AReply) {
                             return DoUpTHData(AMain, ADetail, ACallType, AShowError, AReply, AConn);
                         });
}

void TTHBusinessBase::UpdateStatus(const QString& AReply, const QString& AIdField, Dataset& ADataSet) {
    // An empty reply says nothing about the documents, so the rows keep their status.
    if (AReply.isEmpty())
        return;
    const TUpRejectStatus status(AReply, ErrorClass<TXMLErrorMessage>);
    ApplyStatus(status, AIdField, ADataSet);
}

} // namespace tessaro
