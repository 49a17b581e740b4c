#pragma once

#include "Dataset.h"
#include "business/BuinessBase.h"
#include "database/uDBUtils.h"
#include "platform/fmXMLFrame_Reply.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaro {

/// Base of one ERP document creator over a pair of datasets: document headers and their lines.
///
/// A creator writes each document in its own transaction (CreateOneTable): it claims the downloaded
/// document first (ClaimTable), so that two creators never both create it, writes its ERP rows and
/// number on the same connection, commits and records the id. CreateTable then consumes the datasets
/// and reports the committed ids in CreatedIDs.
class TCreateTableBase : public TBusinessBase {
public:
    /// Keeps the datasets and the progress display (may be null); the connection is not kept.
    TCreateTableBase(Dataset& AMainDataSet, Dataset& ADetailDataSet, TADOConnection* AConn,
                     TProgressDisplay* AProgressBar);
    ~TCreateTableBase() override;

    Dataset* MainDataSet;   ///< headers to convert, one row per document
    Dataset* DetailDataSet; ///< their lines
    // Columns, set by the creator's constructor; an empty optional column switches its feature off.
    QString BookIDField;    ///< line: ERP book id
    QString PriceField;     ///< line: list price
    QString AmountField;    ///< line: quantity
    QString DiscountField;  ///< line: discount
    QString PartnerIDField; ///< header: ERP client or supplier id
    QString TableIDField;   ///< key shared by headers and lines
    QString TotalSYField;   ///< header: net total
    QString TotalMYField;   ///< header: list-price total
    QString TableNoField;   ///< header: the partner's document number
    QString PostscriptField;
    QString ItemMemoField;                                      ///< line: line remark
    QString UpdateTimeField = QStringLiteral("UpdateDateTime"); ///< header: stamped when claimed
    QString StateField = QStringLiteral("state");               ///< header: 2 once claimed
    QString DetailStateField = QStringLiteral("detailState");   ///< line: 2 once claimed; empty: none
    QStringList ClaimOpenFields; ///< header flags that must be 0 for the claim (partner and books matched)
    /// Only a header the analysis has seen (Analysed not 0) and without a DataError is claimed.
    bool ClaimAnalysedOnly = false;
    QString LogisticsNoField = QStringLiteral("logistics_no");
    QString ConfirmDiscountField;
    QString ConfirmAmountField;
    QString BookStateField;
    QString RejectNoField;   ///< header: platform document number
    QString TableType;       ///< receipts class of the documents made ("XS", "SD", "GR", "YD", "XT", "JT")
    QString MainTableName;   ///< qualified local header table
    QString DetailTableName; ///< qualified local line table
    TProgressDisplay* ProgressBar;
    /// The result code the claim leaves owed to the platform with the document (ReportType := TableType),
    /// until the report was accepted; 0 for a table that keeps no report.
    int ReportResult = 1;
    // Working lists of the creator's statements.
    QList<TSqlBatchItem> ERPSqlList;
    QList<TSqlBatchItem> LocalSqlList;
    QList<TSqlBatchItem> StateSqlList;
    QList<TSqlBatchItem> TableSqlList;
    /// After CreateTable: the committed document ids, in header row order, joined by ",".
    QString CreatedIDs;

    /// DoCreateTable, then (when it returned true) DelHasCreateTable.
    bool CreateTable();
    /// The ERP operator's department id.
    virtual QString GetOpDeptID();
    /// Creates the ERP documents of MainDataSet, one transaction each (CreateOneTable); true when at
    /// least one was committed. The headers and lines stay in the datasets.
    virtual bool DoCreateTable();
    /// Removes the committed documents (header and lines) from the datasets, leaving the others, and sets
    /// CreatedIDs to the committed ids. Runs no SQL: the marks were written with each document. False on a
    /// failure (logged).
    virtual bool DelHasCreateTable();
    /// The trimmed text cut to AMaxLen characters.
    virtual QString GetMemo(const QString& AText, int AMaxLen);

    /// Claims the document inside the caller's transaction: sets the header's state to 2, its update
    /// time to ANow and (unless ReportResult is 0) the report it owes, and the lines' state to 2 when
    /// DetailStateField is set. Only a header in state null or 0, with ClaimOpenFields 0 and, with
    /// ClaimAnalysedOnly, analysed and free of data errors is claimed; false means another creator holds it,
    /// it was deleted or processed meanwhile, or it is gone: the caller rolls back and skips it.
    bool ClaimTable(TADOConnection& ASession, const QString& ATableID, const QString& ANow);
    /// The command of ClaimAndRead with its values.
    TSqlBatchItem ClaimReadCommand(const SqlDialect& ADialect, const QString& ATableID, const QString& ANow,
                                   const QString& ACreatedNoSql, const QString& ALineOrder) const;
    /// ClaimTable and the read of the claimed header (with ACreatedNoSql, an expression over its alias
    /// "h", as column tessaro_created_no) and of its lines in ALineOrder, as the claim left them, in one
    /// command, which the connection's session keeps prepared. False, with nothing read, when the claim
    /// took nothing.
    bool ClaimAndRead(TCustomerConn& AConn, const SqlDialect& ADialect, const QString& ATableID,
                      const QString& ANow, const QString& ACreatedNoSql, const QString& ALineOrder,
                      std::unique_ptr<Dataset>& AHeader, std::unique_ptr<Dataset>& ALines);
    /// Runs one document in a transaction of its own on a pooled connection: ClaimTable, then AWrite
    /// (ERP rows and number, on the same session), commit, and the id is recorded. False, rolled back,
    /// when the claim fails; a failure of AWrite rolls back and is raised.
    bool CreateOneTable(const QString& ATableID, const QString& ANow,
                        const std::function<void(TADOConnection& ASession)>& AWrite);
    /// Records a committed document's id.
    void AddCreatedID(const QString& ATableID);
    /// True once the thread that runs the creation was asked to end: a run consults it before claiming
    /// its next document, so that a stop ends it after the document in hand and the rest waits for the
    /// next run.
    static bool StopRequested();
    const QStringList& CommittedIDs() const { return m_committed; }

    /// "Tessaro数据 " + AText1, " Tessaro单号:" + ATableNo when that is not blank, " " + AText2; cut by
    /// GetMemo to AMaxLen.
    QString MakeMemo(const QString& AText1, const QString& AText2, int AMaxLen, const QString& ATableNo);
    /// The headers' trimmed partner ids as quoted literals joined by ",", in row order.
    QString GetClientStr();
    /// The trimmed book ids of the lines whose "IsProblem" is "1", quoted and joined by ",".
    QString GetBookID();
    /// The trimmed book ids of all lines, quoted and joined by ",".
    QString GetBookIDByAll();
    /// The trimmed values of the ";"-listed columns of the row whose key equals AKeyValue, joined by
    /// ";". The rows need not be sorted. False when none matches or an argument is blank.
    bool GetClientSalerInfo(Dataset& ARecordSet, const QString& AFieldNames, const QString& AKeyField,
                            const QString& AKeyValue, QString& AValues);
    /// The trimmed value column of the first row whose two keys equal the values; empty when none.
    void GetBookDiscountByHistroy(Dataset& ARecordSet, const QString& AValueField, const QString& AKey1Field,
                                  const QString& AKey2Field, const QString& AKey1Value,
                                  const QString& AKey2Value, QString& AValue);

private:
    /// The claim's SET list and condition with their values in order.
    struct TClaim {
        QString Set;
        QString Where;
        QStringList Values;
    };
    TClaim ClaimParts(const QString& ATableID, const QString& ANow) const;
    /// The recordset's rows in the stable order of their trimmed key texts. Kept per recordset and
    /// built again only once the recordset changed (its revision), so that a look-up costs the same
    /// however many rows it holds.
    struct TSortedIndex {
        quint64 Revision = 0;
        std::vector<QStringList> Keys; ///< per record number - 1
        std::vector<int> Rows;         ///< record numbers in key order
    };
    const TSortedIndex& SortedRows(Dataset& ARecordSet, const QStringList& AKeyFields);
    QString QuotedList(Dataset& AData, const QString& AField, const std::function<bool()>& ATake);

    QStringList m_committed;
    std::map<std::pair<const Dataset*, QString>, TSortedIndex> m_sorted;
};

/// The kinds of ERP documents the facade creates.
enum class TCreateTableKind { XS = 0, JH = 1, PurchaseTH = 2, XT = 3 };

/// The facade through which forms and threads create ERP documents from fully matched downloads.
class TCreateTableWorkBase : public TBusinessBase {
public:
    TCreateTableWorkBase();
    ~TCreateTableWorkBase() override;

    /// Sales documents from received orders; true when documents were created.
    virtual bool CreateTableXS(Dataset& AMainData, Dataset& ADetailData, TProgressDisplay* AProgressBar);
    /// Purchase receipts from received allots.
    virtual bool CreateTableJH(Dataset& AMainData, Dataset& ADetailData, TProgressDisplay* AProgressBar);
    /// Purchase returns from handheld packages.
    virtual bool CreateTablePurchaseJH(Dataset& AMainData, Dataset& ADetailData,
                                       TProgressDisplay* AProgressBar);
    /// Sales returns from client returns.
    virtual bool CreateTableXT(Dataset& AMainData, Dataset& ADetailData, TProgressDisplay* AProgressBar);

    /// "XS" for OrderType "0" or empty, "SD" for "1", else empty.
    QString GetXSQZ() const;
    /// "YD" for JHType "1", else "GR".
    QString GetJHQZ() const;

    /// The ids the calling thread's last creation of the kind committed; each thread reads its own.
    QString CreatedIDs(TCreateTableKind AKind) const;
    void SetCreatedIDs(TCreateTableKind AKind, const QString& AIDs);
    /// The result code that the calling thread's creations leave owed with their documents (1 unless
    /// the thread set another).
    int ReportResult() const;
    void SetReportResult(int AResult);
    QString XSIDs() const { return CreatedIDs(TCreateTableKind::XS); }
    QString JHIDs() const { return CreatedIDs(TCreateTableKind::JH); }
    QString PurchaseTHIDs() const { return CreatedIDs(TCreateTableKind::PurchaseTH); }
    QString XTIDs() const { return CreatedIDs(TCreateTableKind::XT); }

private:
    mutable std::mutex m_lock;
    std::map<std::thread::id, std::array<QString, 4>> m_ids;
    std::map<std::thread::id, int> m_reportResults;
};

extern std::unique_ptr<TCreateTableWorkBase> CreateTableWork;

} // namespace tessaro
