#include "business/BuinessBase.h"

#include "CommonFunction.h"
#include "CommonXMLInfo.h"
#include "QVXMLBaseUtils.h"
#include "QVXmlDocument.h"
#include "TickedRows.h"
#include "database/OtherSetTable.h"
#include "database/uDBUtils_Dataset.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/BusinessParamUtils.h"
#include "platform/fmXMLFrame.h"
#include "platform/fmXMLFrame_Reply.h"
#include "platform/uClientComUtils.h"
#include "platform/uReplyCheckUtils.h"
#include "settings/uFunctionUitls_Param.h"
#include "text/uFunctionUitls_Text.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace tessaro {

namespace {

/// Holds a dataset's views still for one scope.
class QuietScope {
public:
    explicit QuietScope(Dataset& data) : m_data(data) { m_data.DisableControls(); }
    ~QuietScope() { m_data.EnableControls(); }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    Dataset& m_data;
};

/// Remembers a dataset's filter and puts it back on every path; meanwhile narrows it to one key value.
class FilterScope {
public:
    explicit FilterScope(Dataset& data) : m_data(data), m_scope(data) {}
    ~FilterScope() {
        // A pending edit of a failed step is dropped, so that putting the filter back cannot fail.
        if (m_data.State() != DatasetState::Browse)
            m_data.Cancel();
    }
    FilterScope(const FilterScope&) = delete;
    FilterScope& operator=(const FilterScope&) = delete;

    /// The caller's predicate and the key column equal to the value. The value is compared, never
    /// parsed, so no character of it can change what is selected.
    void Narrow(const QString& AKeyField, const QString& AValue) {
        const int column = m_data.FieldByName(AKeyField).Index();
        m_scope.Show([caller = m_scope.Previous(), column, AValue](const Dataset& row) {
            return (!caller || caller(row)) &&
                   row.Fields(column).AsString().compare(AValue, Qt::CaseInsensitive) == 0;
        });
    }

private:
    Dataset& m_data;
    TFilterScope m_scope;
};

qint64 WholeMinutesBetween(const TDateTime& a, const TDateTime& b) {
    return std::llabs(a.toQDateTime().msecsTo(b.toQDateTime())) / 60000;
}

void ReadTimePair(const QString& ALocalName, const QString& ANetName, QString& ALocal, QString& ANet) {
    ALocal = ReadParamValue(u"Buffer", ALocalName);
    ANet = ReadParamValue(u"Buffer", ANetName);
}

void WriteTimePair(const QString& ALocalName, const QString& ANetName, const QString& ALocal,
                   const QString& ANet) {
    WriteParamValues(u"Buffer", {{ALocalName, ALocal}, {ANetName, ANet}});
}

void SortBy(Dataset& AData, const QString& AKeys) {
    QString keys = AKeys;
    keys.replace(u',', u';');
    AData.Sort(keys);
}

constexpr int kMappingBatch = 1000;

} // namespace

// ---- Statements of the upload bookkeeping

QList<TSqlBatchItem> UploadMarkItems(const QString& ATable, const QString& AKeyColumn, const QString& AKey) {
    // The integer is cast, so that the select list does not hand the insert an untyped text.
    return {
        {"UPDATE " + ATable + " SET MarkFlag = :flag WHERE " + AKeyColumn + " = :key", {2, AKey}},
        {"INSERT INTO " + ATable + " (" + AKeyColumn + ", MarkFlag) SELECT :key, CAST(:flag AS INTEGER)" +
             " WHERE NOT EXISTS (SELECT 1 FROM " + ATable + " WHERE " + AKeyColumn + " = :key2)",
         {AKey, 2, AKey}},
    };
}

QList<TSqlBatchItem> BookMappingItems(const QString& ATable, const QString& AErpBookId,
                                      const QString& ABookId, const QString& APartner, const QString& AFlag) {
    const QString match = "LBOOK_ID = :lbook AND COALESCE(Company_ID, '') = :company";
    return {
        {"UPDATE " + ATable + " SET RBOOK_ID = :rbook WHERE " + match, {ABookId, AErpBookId, APartner}},
        {"INSERT INTO " + ATable + " (LBOOK_ID, RBOOK_ID, EXT_ISBN, Company_ID, Flag)" +
             " SELECT :lbook, :rbook, '', :company, :flag WHERE NOT EXISTS (SELECT 1 FROM " + ATable +
             " WHERE " + match + ")",
         {AErpBookId, ABookId, APartner, AFlag, AErpBookId, APartner}},
    };
}

QList<TSqlBatchItem> PartnerJointDeleteItems(const SqlDialect& ADialect, const QString& ATable, int AComType,
                                             const QStringList& AIds) {
    QList<TSqlBatchItem> items;
    const int perStatement = std::max(1, ADialect.maxBoundParameters() - 1);
    for (qsizetype from = 0; from < AIds.size(); from += perStatement) {
        TSqlBatchItem item;
        item.Params << AComType;
        QStringList marks;
        for (qsizetype i = from; i < std::min<qsizetype>(AIds.size(), from + perStatement); ++i) {
            marks << ":id" + QString::number(i - from);
            item.Params << AIds[i];
        }
        item.Sql =
            "DELETE FROM " + ATable + " WHERE COM_TYPE = :type AND RCOM_ID IN (" + marks.join(", ") + ")";
        items << item;
    }
    return items;
}

// ---- TBusinessBase

QString TBusinessBase::UpData(TUpArguRecord& /*AUpArguRecord*/) {
    return {};
}

QString TBusinessBase::GetDBID() {
    const QString cached = DBIDValue.get();
    if (!cached.isEmpty())
        return cached;
    const QString value = GetOtherSetValue(QStringLiteral("DBIDName"));
    DBIDValue.set(value);
    return value;
}

bool TBusinessBase::CheckDateTimeError(const QString& ALastNetTime, const QString& ALastLocalTime,
                                       QString& ACurrNetTime, QString& ACurrLocalTime) {
    ACurrLocalTime = GetTodayDateTime();
    ACurrNetTime = GetTodayDateTimeByNet();
    for (const QString& text : {ALastNetTime, ALastLocalTime, ACurrNetTime, ACurrLocalTime})
        if (text.trimmed().isEmpty())
            return false;
    const auto lastNet = QVTryStrToDateTime(ALastNetTime);
    const auto lastLocal = QVTryStrToDateTime(ALastLocalTime);
    const auto currNet = QVTryStrToDateTime(ACurrNetTime);
    const auto currLocal = QVTryStrToDateTime(ACurrLocalTime);
    if (!lastNet || !lastLocal || !currNet || !currLocal)
        return true;
    const qint64 localSpan = WholeMinutesBetween(*currLocal, *lastLocal);
    const qint64 netSpan = WholeMinutesBetween(*currNet, *lastNet);
    return std::llabs(localSpan - netSpan) > 30;
}

void TBusinessBase::GetLastBookUpTime(QString& ALocalTime, QString& ANetTime) {
    ReadTimePair(QStringLiteral("AutoUpBookLocalTime"), QStringLiteral("AutoUpBookNetTime"), ALocalTime,
                 ANetTime);
}

void TBusinessBase::GetLastStockUpTime(QString& ALocalTime, QString& ANetTime) {
    ReadTimePair(QStringLiteral("AutoUpStockLocalTime"), QStringLiteral("AutoUpStockNetTime"), ALocalTime,
                 ANetTime);
}

void TBusinessBase::WriteCurrBookUpTime(const QString& ALocalTime, const QString& ANetTime) {
    WriteTimePair(QStringLiteral("AutoUpBookLocalTime"), QStringLiteral("AutoUpBookNetTime"), ALocalTime,
                  ANetTime);
}

void TBusinessBase::WriteCurrStockUpTime(const QString& ALocalTime, const QString& ANetTime) {
    WriteTimePair(QStringLiteral("AutoUpStockLocalTime"), QStringLiteral("AutoUpStockNetTime"), ALocalTime,
                  ANetTime);
}

QString TBusinessBase::GetPubIDByISBN(const QString& AISBN) const {
    if (AISBN.size() != 13 || !AISBN.at(4).isDigit())
        return {};
    static constexpr int kLength[10] = {2, 3, 3, 3, 3, 4, 4, 4, 5, 6};
    const int digit = AISBN.at(4).digitValue();
    if (digit < 0 || digit > 9)
        return {};
    return AISBN.mid(4, kLength[digit]);
}

void TBusinessBase::CheckHasMatchAndDelete(Dataset& ASource, Dataset& AMatch, const QString& ASourceKeys,
                                           const QString& AMatchKeys, const QString& /*AUnused*/,
                                           const QString& AFlagField, const QString& AFlagValue) {
    if (ASource.IsEmpty() || AMatch.IsEmpty())
        return;
    QuietScope quietSource(ASource);
    QuietScope quietMatch(AMatch);
    SortBy(ASource, ASourceKeys);
    SortBy(AMatch, AMatchKeys);
    ASource.First();
    AMatch.First();
    const QString flag = AFlagField.trimmed();
    while (!ASource.Eof()) {
        if (MoveDetail(ASource, AMatch, ASourceKeys, AMatchKeys)) {
            ASource.Delete();
            continue;
        }
        if (!flag.isEmpty()) {
            ASource.Edit();
            ASource.FieldByName(flag).SetAsString(AFlagValue);
            ASource.Post();
        }
        ASource.Next();
    }
}

void TBusinessBase::CheckHasMatchAndModify(Dataset& ATarget, Dataset& ASource, const QString& ATargetKeys,
                                           const QString& ASourceKeys, const QString& AFlagField,
                                           const QString& AMatchedValue, const QString& ATargetFields,
                                           const QString& ASourceFields, const QString& AUnmatchedValue) {
    if (ATarget.IsEmpty())
        return;
    QuietScope quietTarget(ATarget);
    QuietScope quietSource(ASource);
    SortBy(ATarget, ATargetKeys);
    SortBy(ASource, ASourceKeys);
    const QStringList targetFields = ATargetFields.split(u';');
    const QStringList sourceFields = ASourceFields.split(u';');
    const qsizetype pairs =
        ATargetFields.trimmed().isEmpty() ? 0 : std::min(targetFields.size(), sourceFields.size());
    const QString flag = AFlagField.trimmed();
    ASource.First();
    for (ATarget.First(); !ATarget.Eof(); ATarget.Next()) {
        ATarget.Edit();
        if (!ASource.IsEmpty() && MoveDetail(ATarget, ASource, ATargetKeys, ASourceKeys)) {
            if (!flag.isEmpty())
                ATarget.FieldByName(flag).SetAsString(AMatchedValue);
            for (qsizetype i = 0; i < pairs; ++i) {
                const QString target = targetFields[i].trimmed();
                const QString source = sourceFields[i].trimmed();
                if (!target.isEmpty() && !source.isEmpty())
                    ATarget.FieldByName(target).SetAsString(ASource.FieldByName(source).AsString());
            }
        } else if (!AUnmatchedValue.trimmed().isEmpty() && !flag.isEmpty()) {
            ATarget.FieldByName(flag).SetAsString(AUnmatchedValue);
        }
        ATarget.Post();
    }
}

// ---- TUPTableBase

TUpTableRet TUPTableBase::UpTableRet() const {
    std::lock_guard lock(FUploadLock);
    return FUpTableRet;
}

void TUPTableBase::SetUpTableRetValue(const QString& AIds, const QString& ANames, const QString& ACount,
                                      int AMode) {
    std::lock_guard lock(FUploadLock);
    if (AMode == 0)
        FUpTableRet = TUpTableRet{};
    else if (AMode == 1)
        FUpTableRet = TUpTableRet{AIds, ANames, ACount};
}

void TUPTableBase::CheckUpData(Dataset& AMainData, Dataset& ADetailData, const QString& AKeyField) {
    if (AMainData.IsEmpty() || ADetailData.IsEmpty())
        return;
    QuietScope quietMain(AMainData);
    QuietScope quietDetail(ADetailData);
    SortBy(AMainData, AKeyField);
    SortBy(ADetailData, AKeyField);
    ADetailData.First();
    for (AMainData.First(); !AMainData.Eof(); AMainData.Next()) {
        AMainData.Edit();
        AMainData.FieldByName(QStringLiteral("IsClient"))
            .SetAsBoolean(!AMainData.FieldByName(QStringLiteral("RCOM_ID")).AsString().trimmed().isEmpty());
        AMainData.Post();
    }
}

bool TUPTableBase::DealUpReturnMapping(const QString& AReply, int AFlag, const QStringList* ACompanyIds,
                                       const QStringList* ABookIds) {
    try {
        QVXmlDocument doc;
        doc.readFromString(AReply);
        const QVXmlNode mappings = doc.root().child(u"body").child(u"bookMappings");
        if (mappings.isNull())
            return true;
        const QString table = DataTable->GetKX_BOOK_MAPPING();
        const QString flag = QString::number(AFlag);
        QList<TSqlBatchItem> batch;
        int collected = 0;
        for (const QVXmlNode& mapping : mappings.children(u"bookMapping")) {
            const QString erpBookId = mapping.attribute(u"erpBookId").trimmed();
            const QString bookId = mapping.attribute(u"bookId").trimmed();
            if (erpBookId.isEmpty() && bookId.isEmpty())
                continue;
            QString partner;
            if (ACompanyIds && ABookIds) {
                const qsizetype at = ABookIds->indexOf(erpBookId);
                partner = at >= 0 ? ACompanyIds->value(at) : QString();
            }
            batch << BookMappingItems(table, erpBookId, bookId, partner, flag);
            if (++collected == kMappingBatch) {
                DBAccess->ExcSqlBatch(batch, false, static_cast<int>(batch.size()));
                batch.clear();
                collected = 0;
            }
        }
        if (!batch.isEmpty())
            DBAccess->ExcSqlBatch(batch, false, static_cast<int>(batch.size()));
        return true;
    } catch (const std::exception& e) {
        if (OnWriteErrorLogEvt) {
            bool logged = false;
            OnWriteErrorLogEvt(QStringLiteral("DealUpReturnMapping"),
                               QStringLiteral("DealUpReturnMapping") + QString::number(AFlag),
                               QStringLiteral("建立上传批销或退货返回的匹配关系"), FailureText(e), true,
                               logged);
        }
        return false;
    }
}

bool TUPTableBase::DoAnalysisNoMatchRComId(const QString& AReply) const {
    try {
        if (AReply.trimmed().isEmpty())
            return false;
        QVXmlDocument doc;
        doc.readFromString(AReply);
        const QVXmlNode head = doc.root().child(u"head");
        if (head.isNull())
            return false;
        return head.attribute(u"successful").trimmed() == QLatin1String("0") &&
               head.attribute(u"errorCode").trimmed() == QLatin1String("990");
    } catch (const std::exception&) {
        return false; // an unreadable reply says nothing about the partner
    }
}

bool TUPTableBase::DoAnalysisNoMatchRComIdEx(const QString& AReply) const {
    try {
        if (AReply.trimmed().isEmpty())
            return false;
        TCommResponseInfo info(AReply, ErrorClass<TCommResponseInfoErr>);
        if (info.IsSuccess())
            return false;
        const auto* error = info.ErrorAs<TCommResponseInfoErr>();
        return error && error->NotExistFellow();
    } catch (const std::exception&) {
        return false;
    }
}

bool TUPTableBase::DoDeleteNoMatchRComId(int AComType, QStringList& AIds) {
    if (AIds.isEmpty())
        return false;
    DBAccess->ExcSqlBatch(
        PartnerJointDeleteItems(CurrentSqlDialect(), DataTable->GetT_COMPANY_MAPPING(), AComType, AIds));
    return true;
}

QString TUPTableBase::GetIDStr(Dataset& ADataSet, const QString& AFieldName) const {
    QuietScope quiet(ADataSet);
    QStringList ids;
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
        ids << ADataSet.FieldByName(AFieldName).AsString().trimmed();
    return QuotedIdList(ids);
}

bool TUPTableBase::RunUploadLoop(const TUploadFamily& AFamily, Dataset& AMainData, Dataset& ADetailData,
                                 const TDocumentUpload& AUpload) {
    if (AMainData.IsEmpty())
        return false;
    QStringList keys;
    {
        QuietScope quiet(AMainData);
        const Field& key = AMainData.FieldByName(AFamily.KeyField);
        for (AMainData.First(); !AMainData.Eof(); AMainData.Next())
            keys << key.AsString();
    }
    FilterScope mainFilter(AMainData);
    FilterScope detailFilter(ADetailData);
    QStringList noMatchIds, noMatchNames;
    int uploaded = 0, skipped = 0;
    // What the platform said about partners holds even when a later document fails the run: their joints
    // go and the caller is told, before the failure is raised.
    const auto record = [&] {
        DoDeleteNoMatchRComId(AFamily.ComType, noMatchIds);
        SetUpTableRetValue(noMatchIds.join(u','), noMatchNames.join(u','), QString::number(skipped), 1);
    };
    try {
        for (const QString& key : keys) {
            mainFilter.Narrow(AFamily.KeyField, key);
            detailFilter.Narrow(AFamily.KeyField, key);
            if (AMainData.IsEmpty())
                continue; // a repeated key of a document that has already left
            AMainData.First();
            const QString partner = AMainData.FieldByName(AFamily.PartnerField).AsString();
            const QString name = AMainData.FieldByName(AFamily.NameField).AsString();
            if (noMatchIds.contains(partner)) {
                ++skipped;
                continue;
            }
            QString reply;
            if (AUpload(AMainData, ADetailData, reply)) {
                ++uploaded;
                continue;
            }
            const bool gone =
                AFamily.RouterReplies ? DoAnalysisNoMatchRComIdEx(reply) : DoAnalysisNoMatchRComId(reply);
            if (gone) {
                noMatchIds << partner;
                noMatchNames << name;
                ++skipped;
            }
        }
    } catch (...) {
        try {
            record();
        } catch (const std::exception& e) {
            LogFailure(QStringLiteral("RunUploadLoop"), QStringLiteral("删除失效的匹配关系"), e);
        }
        throw;
    }
    record();
    return uploaded > 0;
}

bool TUPTableBase::KeepUrlReply(const TAcceptedDocuments& AWhat, Dataset& AMainData, Dataset& ADetailData,
                                bool AShowError, const QString& AReply) {
    if (AMainData.IsEmpty() || !CheckUpSuccess(AReply, AShowError))
        return false;
    KeepAcceptedDocuments(AWhat, AMainData, ADetailData, AReply);
    return true;
}

void TUPTableBase::KeepAcceptedDocuments(const TAcceptedDocuments& AWhat, Dataset& AMainData,
                                         Dataset& ADetailData, const QString& AReply) {
    QStringList markKeys;
    {
        QuietScope quietMain(AMainData);
        QuietScope quietDetail(ADetailData);
        SortBy(AMainData, AWhat.KeyField);
        SortBy(ADetailData, AWhat.KeyField);
        QStringList partners, books;
        ADetailData.First();
        for (AMainData.First(); !AMainData.Eof(); AMainData.Next()) {
            markKeys << AMainData.FieldByName(AWhat.MarkValueField).AsString().trimmed();
            if (!AWhat.MappingsFirst)
                continue;
            const QString partner = AMainData.FieldByName(AWhat.PartnerField).AsString();
            while (MoveDetail(AMainData, ADetailData, AWhat.KeyField, AWhat.KeyField)) {
                partners << partner;
                books << ADetailData.FieldByName(AWhat.BookField).AsString().trimmed();
                ADetailData.Next();
            }
        }
        if (AWhat.MappingsFirst)
            DealUpReturnMapping(AReply, 5, &partners, &books);
    }

    // The documents leave the caller's datasets only once their marks are stored: a document whose
    // mark is lost must be offered again, not vanish.
    try {
        QList<TSqlBatchItem> marks;
        for (const QString& key : markKeys)
            marks << UploadMarkItems(AWhat.MarkTable, AWhat.MarkKeyColumn, key);
        DBAccess->ExcSqlBatch(marks, true, static_cast<int>(marks.size()));
    } catch (const std::exception& e) {
        CreateErrorLogInfo(nullptr, LogKey(AWhat.LogName), AWhat.LogName, QStringLiteral("写上传标记"),
                           markKeys.join(u',') + QStringLiteral(": ") + FailureText(e), true);
        throw;
    }
    DeleteADODataSet(AMainData, ADetailData, AWhat.KeyField);

    if (!AWhat.MappingsFirst)
        DealUpReturnMapping(AReply, 4, nullptr, nullptr);
}

std::optional<QString> TUPTableBase::PostUrlDocument(const TUpArguRecord& ARecord,
                                                     const TUrlDocument& ADocument) {
    Dataset noLines;
    Dataset& detail = ARecord.DetailData ? *ARecord.DetailData : noLines;
    QStringList fields;
    for (int level = 1; level < ADocument.MasterLevel; ++level)
        fields << QString();
    fields << ARecord.MainFields << ARecord.DetailFields;
    const QString document =
        CreateXMLByDataEx(Connection, QStringLiteral("message"), static_cast<int>(ADocument.NodeNames.size()),
                          ADocument.NodeNames, ADocument.XmlNames, fields, *ARecord.MainData, detail,
                          ADocument.MasterLevel, ARecord.MainKeyField, ARecord.DetailKeyField,
                          LogKey(ADocument.LogPrefix), ADocument.MessageType, ADocument.Title);
    const QString url = www + ADocument.Path + wwwLogInUserOrPassCompress.get() + ADocument.Query;
    if (OnBeforeUp)
        OnBeforeUp(nullptr);
    QString reply;
    bool ok = false;
    if (OnPostStrRemoteEvent)
        OnPostStrRemoteEvent(url, document, reply, ok, true);
    if (!ok)
        return std::nullopt;
    CreateLogInfo(Connection, LogKey(ADocument.LogPrefix + QStringLiteral("Return")), ADocument.MessageType,
                  ADocument.Title, reply);
    return reply;
}

void TUPTableBase::SetStatus(Dataset& ADataSet, const QString& AIdField, QString& AIds) {
    QuietScope quiet(ADataSet);
    QStringList sent;
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
        ADataSet.Edit();
        const int mark = ADataSet.FieldByName(QStringLiteral("MarkFlag")).AsInteger();
        Field& status = ADataSet.FieldByName(QStringLiteral("Status"));
        switch (mark) {
        case 0:
        case 1:
            status.SetAsInteger(0);
            break;
        case 2:
            status.SetAsInteger(1);
            sent << ADataSet.FieldByName(AIdField).AsString();
            break;
        case 4:
            status.SetAsInteger(11);
            break;
        default:
            break;
        }
        ADataSet.Post();
    }
    AIds = sent.join(u',');
}

void TUPTableBase::ApplyStatus(const TTableStatusBase& AStatus, const QString& AIdField, Dataset& ADataSet) {
    if (AStatus.IdList.isEmpty())
        return;
    QuietScope quiet(ADataSet);
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
        const qsizetype at = AStatus.IdList.indexOf(ADataSet.FieldByName(AIdField).AsString());
        if (at < 0 || AStatus.StatusList.value(at).isEmpty())
            continue;
        ADataSet.Edit();
        ADataSet.FieldByName(QStringLiteral("status")).SetAsString(AStatus.StatusList.value(at));
        ADataSet.Post();
    }
}

// ---- TCompanyMessageBase

bool TCompanyMessageBase::DownLoadCompanyMessage(Dataset& ADataSet) {
    try {
        if (!OnGetStrRemoteEvent)
            return false;
        QString reply;
        bool ok = false;
        OnGetStrRemoteEvent(www + QStringLiteral("/message.html") + wwwLogInUserOrPass.get(), reply, ok);
        if (!ok)
            return false;
        TFrmXMLFrame frame;
        frame.SetNodeLevel(4);
        frame.NodeNames = {QStringLiteral("message"), QStringLiteral("body"),
                           QStringLiteral("receiveMessages"), QStringLiteral("receiveMessage")};
        frame.XmlNames = {
            QString(), QString(), QString(),
            QStringLiteral("sendCompanyId;sendCompanyName;sendUserId;sendUserName;content;createTime")};
        frame.FieldNames = {
            QString(), QString(), QString(),
            QStringLiteral("COMPANY_ID;COMPANY_NAME;QVUSER_ID;QVUSER_NAME;MSG_CONTENT;CREATE_TIME")};
        frame.KeyFields = {QString(), QString(), QString(), QString()};
        frame.DataSets[3] = &ADataSet;
        const int mapped = CreateDataByDeCompress(
            Connection, frame, reply, LogKey(QStringLiteral("DownLoadCompanyMsg")),
            QStringLiteral("DownLoadCompanyMsg"), QStringLiteral("下载商家消息"), reply);
        if (mapped != DeCompressResult::Done || ADataSet.IsEmpty())
            return false;
        SetComMsgState(ADataSet, QStringLiteral("State"), QStringLiteral("0"), QStringLiteral("MSG_ID"),
                       QStringLiteral("Is_Send"), false);
        UpdateParamValue(QStringLiteral("Receive_Company_Message"),
                         QVDateTimeToStr(GetXMLDateTime(reply), false));
        return true;
    } catch (const std::exception&) {
        return false; // nobody waits for these messages; the next download tries again
    }
}

void TCompanyMessageBase::SetComMsgState(Dataset& ADataSet, const QString& AStateField,
                                         const QString& AStateValue, const QString& AIdField,
                                         const QString& ASendField, bool AIsSend) {
    QuietScope quiet(ADataSet);
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
        ADataSet.Edit();
        ADataSet.FieldByName(AIdField).SetAsString(GetStrGuid());
        ADataSet.FieldByName(ASendField).SetAsBoolean(AIsSend);
        ADataSet.FieldByName(AStateField).SetAsString(AStateValue);
        ADataSet.Post();
    }
}

} // namespace tessaro
