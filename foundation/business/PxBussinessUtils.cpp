/*
 * Runs the upload of outgoing allots and evaluates the platform's replies. UpPxData takes the
 * upload lock, lets CheckUpPXData drop documents and passes the rest to CurrentUpPxData, which
 * gives the shared upload loop its column names and a callback into DoUpPxData. UpData is the
 * sending step: it builds the XML, posts it through the event hook and returns the raw reply. The
 * virtual methods with empty bodies are defaults for an adapter to override.
 */
#include "business/PxBussinessUtils.h"

#include "CommonXMLInfo.h"
#include "QVXMLBaseUtils.h"
#include "ReceiveTableXMLInfo.h"
#include "UpTableXMLInfo.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "text/uFunctionUitls_Text.h"

namespace tessaro {

// Null until it is assigned, so code that uses it must run after that.
std::unique_ptr<TPXBusinessBase> PXBusiness;

TPXBusinessBase::TPXBusinessBase()
    : UpMainFields(std::make_unique<TUpPXMain>()), UpDetailFields(std::make_unique<TUpPXDetail>()) {
    // The Key and PartnerName slots are not named here although DoUpPxData and CurrentUpPxData
    // read them; they need their column names before an upload starts.
    TUpPXMain& main = *UpMainFields;
    main[TUpPXMain::Select] = QStringLiteral("IsSelect");
    main[TUpPXMain::IsClient] = QStringLiteral("IsClient");
    main[TUpPXMain::Memo] = QStringLiteral("Memo");
    main[TUpPXMain::Code] = QStringLiteral("Code");
    main[TUpPXMain::MarkFlag] = QStringLiteral("MarkFlag");
    main[TUpPXMain::OrderId] = QStringLiteral("Order_ID");
    main[TUpPXMain::PartnerId] = QStringLiteral("RCOM_ID");
    main[TUpPXMain::PartnerCompanyName] = QStringLiteral("RCompany_Name");
    (*UpDetailFields)[TUpPXDetail::PlatformBookId] = QStringLiteral("RBOOK_ID");
    (*UpDetailFields)[TUpPXDetail::ExtIsbn] = QStringLiteral("Ext_ISBN");
}

// An empty result stands for no header row, a failed request or a standard exception, which is
// logged here and not passed on. Callers therefore have to test the text and cannot rely on a
// catch.
QString TPXBusinessBase::UpData(TUpArguRecord& AUpArguRecord) {
    QString result;
    if (!AUpArguRecord.MainData || AUpArguRecord.MainData->IsEmpty())
        return result;
    const QString prefix = AUpArguRecord.LogName.isEmpty() ? QStringLiteral("UpPX") : AUpArguRecord.LogName;
    try {
        // The hook runs only for call type "1". It is inside the try, so a standard exception from
        // it ends this upload before anything is posted.
        if (AUpArguRecord.CallTypeValue == QLatin1String("1") && OnBeforeUp)
            OnBeforeUp(nullptr);
        // Stands in for the lines when the caller gave none, because GetXMLInfo is handed a
        // dataset and not a pointer.
        Dataset noLines;
        TUpPXXmlInfo info;
        const QString document = info.GetXMLInfo(
            *AUpArguRecord.MainData, AUpArguRecord.DetailData ? *AUpArguRecord.DetailData : noLines,
            *UpMainFields, *UpDetailFields, AUpArguRecord.BindingData, AUpArguRecord.ReasonData,
            AUpArguRecord.FormatData);
        CreateLogInfo(nullptr, LogKey(prefix), QStringLiteral("sendAllot"), QStringLiteral("上传批销单"),
                      document);
        QStringList names{QStringLiteral("message")};
        QStringList values{document};
        QString reply;
        // Starts false so that an unassigned post hook counts as a failed request and not as an
        // empty success.
        bool ok = false;
        if (OnPostStrRemoteByLoargeEventEx)
            OnPostStrRemoteByLoargeEventEx(QStringLiteral("allot.upload"), names, values, reply, ok, true,
                                           {});
        if (!ok)
            return result;
        // The reply gets a log key of its own: with no LogName given, the request is logged under
        // "UpPX" and the reply under "UpPXReturn".
        CreateLogInfo(Connection, LogKey(prefix + QStringLiteral("Return")), QStringLiteral("DoUpPxData"),
                      QStringLiteral("上传批销单"), reply);
        result = reply;
    } catch (const std::exception& e) {
        CreateErrorLogInfo(nullptr, LogKey(prefix), QStringLiteral("UpPxData"), QStringLiteral("上传批销单"),
                           QString::fromUtf8(e.what()), true);
    }
    return result;
}

QString TPXBusinessBase::DoSearchPXData(const TQryUPFields& /*AFields*/) {
    return {};
}

int TPXBusinessBase::CheckUpPXData(Dataset& /*AMainData*/) {
    return 0;
}

// Judges the text that AReply holds on entry. False leaves the document unbooked; true is returned
// only after KeepAcceptedDocuments has run, and an exception from that call is not caught here.
bool TPXBusinessBase::DoUpPxData(Dataset& AMainData, Dataset& ADetailData, const QString& /*ACallType*/,
                                 bool /*AShowError*/, QString& AReply, TADOConnection* /*AConn*/) {
    if (AMainData.IsEmpty())
        return false;
    try {
        // Both checks must pass before anything is booked; a reply that satisfies just one of them
        // counts as not accepted.
        const TCommResponseInfo info(AReply, ErrorClass<TCommResponseInfoErr>);
        if (!info.IsSuccess() || !info.CheckSuccessful())
            return false;
    } catch (const std::exception&) {
        return false; // an unreadable reply accepts nothing
    }
    // The same header column serves as document key and as mark value, so a mark in px_id refers
    // to exactly the document that was sent. MappingsFirst stays false to have the marks written
    // ahead of the book mappings.
    TAcceptedDocuments what;
    what.KeyField = (*UpMainFields)[TUpPXMain::Key];
    what.MarkTable = DataTable->GetKX_PX();
    what.MarkKeyColumn = QStringLiteral("px_id");
    what.MarkValueField = (*UpMainFields)[TUpPXMain::Key];
    what.MappingsFirst = false;
    what.LogName = QStringLiteral("UpPxData");
    KeepAcceptedDocuments(what, AMainData, ADetailData, AReply);
    return true;
}

void TPXBusinessBase::DoGetUpPXData(Dataset& /*AMainData*/, Dataset& /*ADetailData*/, Dataset& /*AThird*/,
                                    Dataset& /*AFourth*/, const TQryUPFields& /*AFields*/, bool /*AFlag*/) {}

bool TPXBusinessBase::UpPxData(Dataset& AMainData, Dataset& ADetailData, int& ACount,
                               const QString& ACallType, bool AShowError, TADOConnection* /*AConn*/) {
    // CurrentUpPxData takes this lock again on the same thread, so FUploadLock has to be
    // recursive. Holding it here as well keeps the check and the loop together as one run.
    std::lock_guard lock(FUploadLock);
    SetUpTableRetValue({}, {}, {}, 0);
    // Runs before the loop so that documents it removes are not sent again. ACount is therefore
    // set even when the upload then returns false.
    ACount = CheckUpPXData(AMainData);
    // Passes a null connection on, so DoUpPxData does not receive the one the caller gave.
    return CurrentUpPxData(AMainData, ADetailData, ACallType, AShowError, nullptr);
}

int TPXBusinessBase::GetPxCount() {
    return 0;
}

void TPXBusinessBase::GetPXDiscount(Dataset& /*ADataSet*/, QString& /*ABookIds*/, QString& /*AClientIds*/) {}

void TPXBusinessBase::GetUpPXData(Dataset& AMainData, Dataset& ADetailData, Dataset& AThird, Dataset& AFourth,
                                  const TQryUPFields& AFields, bool AFlag) {
    DoGetUpPXData(AMainData, ADetailData, AThird, AFourth, AFields, AFlag);
}

QString TPXBusinessBase::SearchPXData(const TQryUPFields& AFields) {
    return DoSearchPXData(AFields);
}

bool TPXBusinessBase::CurrentUpPxData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType,
                                      bool AShowError, TADOConnection* AConn) {
    std::lock_guard lock(FUploadLock);
    TUploadFamily family;
    family.KeyField = (*UpMainFields)[TUpPXMain::Key];
    family.PartnerField = (*UpMainFields)[TUpPXMain::PartnerId];
    family.NameField = (*UpMainFields)[TUpPXMain::PartnerName];
    family.ComType = 2;
    family.RouterReplies = true;
    // The callback captures by reference and is valid only during this call, which is enough for a
    // loop that runs to its end here. DoUpPxData is virtual, so an adapter's override takes part
    // without changing the loop.
    return RunUploadLoop(family, AMainData, ADetailData,
                         [&](Dataset& AMain, Dataset& ADetail, QString& AReply) {
                             return DoUpPxData(AMain, ADetail, ACallType, AShowError, AReply, AConn);
                         });
}

// An empty reply, which is what UpData returns on failure, leaves the dataset untouched. Nothing
// is caught here, so an exception raised while the reply is read reaches the caller.
void TPXBusinessBase::UpdateStatus(const QString& AReply, const QString& AIdField, Dataset& ADataSet) {
    if (AReply.isEmpty())
        return;
    const TUpPxStatus status(AReply, ErrorClass<TXMLErrorMessage>);
    ApplyStatus(status, AIdField, ADataSet);
}

} // namespace tessaro
