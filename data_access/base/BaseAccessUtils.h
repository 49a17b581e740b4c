#pragma once

#include "base/AccessBaseUtils.h"
#include "base/ReceiveTableCodes.h"
#include "logs/uFunctionUitls_ServerTime.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace tessaro {

/// Lets the user pick a file; the filter is in the form "png|*.png|jpg|*.jpg". Empty means cancelled.
using TChooseFileEvent = std::function<QString(const QString& AFilter)>;

/// The general-purpose access class: partner counts and start dates, per-kind access to the lines of
/// downloaded documents, saves of edited datasets, the partner-company download, ERP reads with their
/// platform mappings and the company logo upload. Partner types are TPartnerKind (1 supplier, 2 client).
class TBaseAccess : public TBaseAccessBase {
public:
    /// Picks the logo file for UpLogGo; bound by the user interface.
    TChooseFileEvent OnChooseFile;

    /// Platform companies of the type that no local partner is mapped to; never negative.
    int GetNoMatchClientOrFactoryCount(TPartnerKind AKind) const;
    /// True when some mapping of the type points to a platform company missing from T_COMPANY.
    bool CompareNoMatchClientOrFactoryCount(TPartnerKind AKind) const;
    /// Stores the server's date as the start date of a newly matched partner.
    void CreateContextParamByMatch(TPartnerKind AKind, const QString& ALocalID, TADOConnection* AConn) const;

    /// Deletes the lines of that kind that the filter selects.
    void DelItemDataByFlag(TReceiveKind AKind, const TSqlFilter& AFilter, TADOConnection* AConn) const;
    /// An empty, editable dataset with the columns of the kind's item table.
    void GetDataByFlag(TDataSetPtr& ADataSet, TReceiveKind AKind, TADOConnection* AConn) const;
    /// State, IsBook and IsClient of the kind's headers that the user may see, read-only.
    void GetTotalDataByFlag(TReceiveKind AKind, TDataSetPtr& ARecordSet, TADOConnection* AConn) const;
    void GetTableDataCountByMatch(TReceiveKind& AKind, TDataSetPtr& ARecordSet, TADOConnection* AConn) const;
    /// The kind's documents that the lines belong to, each once, editable; their layout with no row when
    /// the lines name none.
    void GetDocumentsOfLines(TDataSetPtr& ADataSet, TReceiveKind AKind, const Dataset& ALines) const;
    /// Marks the kind's document (its key column and value) as having every book matched: IsBook 0.
    void SetDocumentBooksDone(TReceiveKind AKind, const QString& ADocKey, const QString& ADocId) const;
    /// Sets the book values of the kind's lines that the filter selects (a document and line key).
    void StoreLineBook(TReceiveKind AKind, const TSqlFilter& ALine, const TSqlAssignments& ABook) const;
    /// True when some book mapping names the platform book.
    bool HasBookMapping(const QString& ARBookId) const;

    // The maintenance commands and the log viewers (BaseAccessUtils_Maintenance.cpp).

    /// Deletes the message-log rows written before AMessagesBefore and the error-log rows already sent
    /// and written before AErrorsBefore.
    void DeleteOldLogs(const QDateTime& AMessagesBefore, const QDateTime& AErrorsBefore) const;
    /// A log table's rows (LOG_ID, MessageTitle, CREATE_TIME, MESSAGE_Type, MESSAGE), newest first, written
    /// in [AFrom, ABefore) (an invalid bound does not restrict) whose text column contains AText as it
    /// stands ("%" and "_" included; empty: any).
    void GetLogRows(TDataSetPtr& ARows, const QString& ATable, const QDateTime& AFrom,
                    const QDateTime& ABefore, const QString& ATextColumn, const QString& AText) const;
    /// Empties the value of a context parameter (KX_CONTEXT_PARAM), so that its next run starts anew.
    void ClearContextParam(const QString& AName) const;
    /// Empties the value of a settings row (KX_OtherSet) of that SetName.
    void ClearOtherSetValue(const QString& ASetName) const;
    /// The names among ANames that KX_UpdateInfo records as done.
    QStringList DoneUpdateNames(const QStringList& ANames) const;

    /// COALESCE(State, 0) of the kind's header with that id; none when there is no such header.
    std::optional<int> HeaderState(TReceiveKind AKind, const QString& AId) const;
    /// IsBook off (every book matched) on the header while it is neither processed nor deleted.
    void SetHeaderBooksMatched(TReceiveKind AKind, const QVariant& AId) const;
    /// TOTAL_MY and TOTAL_SY of the header while it is neither processed nor deleted.
    void SaveHeaderTotals(TReceiveKind AKind, const QVariant& AId, double ATotalMY, double ATotalSY) const;
    /// The book match of the current line (IsProblem, BOOK_ID, BOOK_NAME, PRICE) into its row, while the
    /// line is new.
    void SaveLineBook(TReceiveKind AKind, const Dataset& ALines) const;
    /// Marks the documents and their lines deleted (State, DetailState 1), in one transaction; processed
    /// documents and their lines keep their state.
    void SoftDeleteByFlag(TReceiveKind AKind, const QStringList& AIds) const;

    // Saves into a local table named without its database part (DataTable's GetTableName... getters).
    bool DoSaveDataSet(TADOConnection* AConn, Dataset& ADataSet, const QString& ATableName,
                       const QString& AKeyFields, bool AIsInsert) const;
    bool DoSaveDataSetByCurrent(TADOConnection* AConn, Dataset& ADataSet, const QString& ATableName,
                                const QString& AKeyFields) const;
    bool DoSaveDataSetByTalbe(TADOConnection* AConn, Dataset& AMaster, Dataset& ADetail,
                              const QString& AMasterTable, const QString& AMasterKeys,
                              const QString& ADetailTable, const QString& ADetailKeys, bool AIsInsert) const;

    /// ERP books that have a book mapping (editable), and an empty dataset of the same columns.
    void GetBookInfo(TDataSetPtr& ABooks, TDataSetPtr& ALayout, const TSqlFilter& AFilter,
                     TADOConnection* AConn) override;
    /// Every ERP client with its client mapping, if any; read-only.
    void MatchClient(TDataSetPtr& ADataSet, TADOConnection* AConn) const;
    /// The ERP suppliers no supplier mapping uses yet (editable).
    void GetFactoryByLocal(TDataSetPtr& ADataSet, const TSqlFilter& AFilter, TADOConnection* AConn) const;

    /// An empty editable dataset of the platform companies' columns.
    void GetEmptyCompanies(TDataSetPtr& ADataSet) const;
    /// Downloads the platform companies of the type and replaces them in T_COMPANY in one transaction;
    /// true when rows arrived. A failed call or an empty list leaves the stored companies.
    bool LoadFactoryORClientDataInfo(TPartnerKind AKind, TADOConnection* AConn) const;

    /// Uploads a PNG or JPEG of at most 2 MiB chosen with OnChooseFile as the company logo; the picture's
    /// address on the platform, or empty. Texts go to OnShowMessageEvent.
    QString UpLogGo() const;
    /// Registers an uploaded picture as the company logo.
    bool DoUpLogGo(const QString& AImageID) const;

    /// The largest logo accepted, in bytes.
    static constexpr qint64 MaxLogoSize = 2097152;
};

/// The condition of the unmatched-supplier search over `GetFactoryByLocal`: name, linkman and address
/// contain the texts.
TSqlFilter NoMatchFactoryFilter(const QString& AName, const QString& AAddress, const QString& ALinkman);

} // namespace tessaro
