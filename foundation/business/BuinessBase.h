#pragma once

#include "Dataset.h"
#include "database/uDBUtils.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>
#include <optional>

namespace tessaro {

class TTableStatusBase;

/// The statements that set a document's upload mark to 2: update the row or insert it.
QList<TSqlBatchItem> UploadMarkItems(const QString& ATable, const QString& AKeyColumn, const QString& AKey);
/// The statements that store one book mapping: update RBOOK_ID of the row of the local book and partner
/// (a null partner counting as empty) or insert the row.
QList<TSqlBatchItem> BookMappingItems(const QString& ATable, const QString& AErpBookId,
                                      const QString& ABookId, const QString& APartner, const QString& AFlag);
/// The deletes of the partner joints of one COM_TYPE and the listed platform ids, one bound parameter
/// per id, split by the engine's parameter limit.
QList<TSqlBatchItem> PartnerJointDeleteItems(const SqlDialect& ADialect, const QString& ATable, int AComType,
                                             const QStringList& AIds);

/// A notification without arguments beyond its sender (nullptr when the sender is not an object).
using TNotifyEvent = std::function<void(void* Sender)>;

/// The description of one upload handed to UpData. The datasets stay the caller's.
struct TUpArguRecord {
    Dataset* MainData = nullptr;    ///< document heads, or stock rows
    Dataset* DetailData = nullptr;  ///< document lines
    Dataset* BindingData = nullptr; ///< ERP binding-code lookup (allots only)
    Dataset* ReasonData = nullptr;  ///< ERP reason-code lookup (allots only)
    Dataset* FormatData = nullptr;  ///< ERP format-code lookup (allots only)
    QString MainFields;   ///< ";"-list of MainData columns, paired with the first level's attributes
    QString DetailFields; ///< ";"-list of DetailData columns for the second level
    QString LogName;      ///< prefix of the log ids; empty: the class's default
    QString MainKeyField;
    QString DetailKeyField;
    QString CallTypeValue;  ///< "1" from the upload forms, "2" from the jobs and the allot form
    QString OrderTypeValue; ///< sent as orderType by the order upload
};

/// The outcome of the last document upload.
struct TUpTableRet {
    QString NoMatchRComIds;   ///< comma text of the partner ids the platform no longer accepts
    QString NoMatchRComNames; ///< comma text of their names, once each
    QString NoMatchCount = QStringLiteral("0"); ///< documents not uploaded for that reason
};

/// Root of every business class. ERP-dependent operations of the subclasses are empty virtual hooks
/// that the ERP adapter overrides.
class TBusinessBase {
public:
    TBusinessBase() = default;
    virtual ~TBusinessBase() = default;
    TBusinessBase(const TBusinessBase&) = delete;
    TBusinessBase& operator=(const TBusinessBase&) = delete;

    /// Handed to the log writers; nullptr means the shared connection.
    TADOConnection* Connection = nullptr;
    /// Fired just before an upload request is sent.
    TNotifyEvent OnBeforeUp;

    /// Sends the upload the record describes and returns the platform's reply; empty here.
    virtual QString UpData(TUpArguRecord& AUpArguRecord);
    /// The database id ("DBIDName" of the settings table), cached once found.
    virtual QString GetDBID();

    /// Whether the database server's clock moved against the platform's since the last upload: the two
    /// spans since the last times differ by more than 30 minutes. The current platform and server times
    /// are returned in every case. An empty time gives false, an unreadable one true.
    bool CheckDateTimeError(const QString& ALastNetTime, const QString& ALastLocalTime, QString& ACurrNetTime,
                            QString& ACurrLocalTime);
    /// The stored pair of the last automatic catalogue upload; empty when missing.
    void GetLastBookUpTime(QString& ALocalTime, QString& ANetTime);
    /// The stored pair of the last automatic stock upload; empty when missing.
    void GetLastStockUpTime(QString& ALocalTime, QString& ANetTime);
    void WriteCurrBookUpTime(const QString& ALocalTime, const QString& ANetTime);
    void WriteCurrStockUpTime(const QString& ALocalTime, const QString& ANetTime);

    /// The publisher part of a 13-character ISBN; empty for any other text.
    QString GetPubIDByISBN(const QString& AISBN) const;

    /// Deletes each source row that has a match; flags the others when a flag column is named.
    /// AUnused is not read.
    void CheckHasMatchAndDelete(Dataset& ASource, Dataset& AMatch, const QString& ASourceKeys,
                                const QString& AMatchKeys, const QString& AUnused, const QString& AFlagField,
                                const QString& AFlagValue);
    /// Flags every target row as matched or unmatched against the source and copies the paired columns
    /// of matched rows.
    void CheckHasMatchAndModify(Dataset& ATarget, Dataset& ASource, const QString& ATargetKeys,
                                const QString& ASourceKeys, const QString& AFlagField,
                                const QString& AMatchedValue, const QString& ATargetFields,
                                const QString& ASourceFields, const QString& AUnmatchedValue);
};

/// Base of the three document uploads: the result of the last upload, the recognisers of partners the
/// platform no longer accepts, the removal of their joints and the book mappings of a reply.
class TUPTableBase : public TBusinessBase {
public:
    TUPTableBase() = default;

    /// A copy of the result of the last upload; waits for an upload that is running.
    TUpTableRet UpTableRet() const;
    /// Mode 0 resets the result (arguments ignored), mode 1 stores them; other modes change nothing.
    void SetUpTableRetValue(const QString& AIds, const QString& ANames, const QString& ACount, int AMode);

    /// Sets "IsClient" of every main row to whether its trimmed "RCOM_ID" is non-empty.
    void CheckUpData(Dataset& AMainData, Dataset& ADetailData, const QString& AKeyField);
    /// Stores the book mappings of an upload reply in KX_BOOK_MAPPING; the partner of a mapping comes
    /// from the lists (parallel, both may be absent). Never raises: failures are logged and give false.
    bool DealUpReturnMapping(const QString& AReply, int AFlag, const QStringList* ACompanyIds,
                             const QStringList* ABookIds);
    /// A URL-style reply saying that the partner is no longer matched (head "0" with code "990").
    bool DoAnalysisNoMatchRComId(const QString& AReply) const;
    /// A router reply saying that the partner is no longer matched.
    bool DoAnalysisNoMatchRComIdEx(const QString& AReply) const;
    /// Deletes the partner joints of that COM_TYPE and those platform ids; false for an empty list.
    bool DoDeleteNoMatchRComId(int AComType, QStringList& AIds);
    /// The trimmed values of the column, each in single quotes, joined by ",".
    QString GetIDStr(Dataset& ADataSet, const QString& AFieldName) const;

    /// Sets "Status" of every upload row from its MarkFlag (0 or 1: 0, 2: 1, 4: 11, 3 unchanged); AIds
    /// receives the ids of the sent rows as comma text.
    void SetStatus(Dataset& ADataSet, const QString& AIdField, QString& AIds);

protected:
    /// How one member of the upload family runs the shared loop.
    struct TUploadFamily {
        QString KeyField;           ///< document key column (filter and lines)
        QString PartnerField;       ///< platform partner id column
        QString NameField;          ///< partner name column
        int ComType = 0;            ///< COM_TYPE of the joints removed
        bool RouterReplies = false; ///< recognise with DoAnalysisNoMatchRComIdEx
    };
    /// Sends one document (both datasets filtered to it); true when it was accepted.
    using TDocumentUpload = std::function<bool(Dataset& AMain, Dataset& ADetail, QString& AReply)>;

    /// The per-document loop: one request per document in row order, later documents of a partner found
    /// no longer matched skipped, their joints removed, the result stored. The callers' filters come back
    /// on every path. True when at least one document was uploaded.
    bool RunUploadLoop(const TUploadFamily& AFamily, Dataset& AMainData, Dataset& ADetailData,
                       const TDocumentUpload& AUpload);

    /// What an accepted document leaves behind.
    struct TAcceptedDocuments {
        QString KeyField;       ///< document key column, pairing the lines
        QString MarkTable;      ///< qualified name of the mark table
        QString MarkKeyColumn;  ///< its key column
        QString MarkValueField; ///< main column holding the mark key
        QString PartnerField;   ///< main column of the platform partner (mappings with partner)
        QString BookField;      ///< detail column of the local book id (mappings with partner)
        bool MappingsFirst =
            false;       ///< mappings before the marks, with partners (flag 5); else after (flag 4)
        QString LogName; ///< routine named in the error log
    };
    /// The book-keeping of a URL-style upload (returns, orders): false for no rows or a reply the check
    /// refuses (shown when asked); otherwise the accepted documents are kept as AWhat says.
    bool KeepUrlReply(const TAcceptedDocuments& AWhat, Dataset& AMainData, Dataset& ADetailData,
                      bool AShowError, const QString& AReply);
    /// Stores the mappings and the marks 2 of the documents of the datasets, then removes them. When
    /// the marks cannot be written the rows stay, the failure is logged with the document ids and raised.
    void KeepAcceptedDocuments(const TAcceptedDocuments& AWhat, Dataset& AMainData, Dataset& ADetailData,
                               const QString& AReply);

    /// How a URL-style upload sends its document.
    struct TUrlDocument {
        QString Path;          ///< "/sendReject.html"
        QString Query;         ///< appended after the login query
        QStringList NodeNames; ///< element names of the levels under the body
        QStringList XmlNames;  ///< attribute lists of the levels
        int MasterLevel = 1;   ///< level of the document heads, from 1
        QString LogPrefix;     ///< prefix of the log ids
        QString MessageType;   ///< of the message log entries
        QString Title;         ///< of the log entries
    };
    /// Builds the document of the record (master and detail rows), logs it, fires OnBeforeUp and posts
    /// it with the compressed login query; the reply, or nullopt when the request failed. Raises when the
    /// document cannot be built.
    std::optional<QString> PostUrlDocument(const TUpArguRecord& ARecord, const TUrlDocument& ADocument);

    /// Writes the platform's state of each listed document into the row's "status" column.
    static void ApplyStatus(const TTableStatusBase& AStatus, const QString& AIdField, Dataset& ADataSet);

    /// Held for a whole upload, so that two callers of one object never send a document twice.
    mutable std::recursive_mutex FUploadLock;

private:
    TUpTableRet FUpTableRet;
};

/// Downloads the company messages of the platform.
class TCompanyMessageBase : public TBusinessBase {
public:
    TCompanyMessageBase() = default;

    /// Fills the dataset with the messages waiting on the platform; false when there are none or on
    /// any failure. Never raises.
    bool DownLoadCompanyMessage(Dataset& ADataSet);
    int GetDownCompanyMessageCount() const { return 0; }
    /// Gives every row a new id, the state value and the sent flag.
    void SetComMsgState(Dataset& ADataSet, const QString& AStateField, const QString& AStateValue,
                        const QString& AIdField, const QString& ASendField, bool AIsSend);
};

} // namespace tessaro
