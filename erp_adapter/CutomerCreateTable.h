#pragma once

#include "Dataset.h"
#include "Money.h"
#include "business/CreateTableUtils.h"
#include "database/uDBUtils.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

namespace tessaro::erp {

/// Waits before an exclusive code is drawn; tests pass one that returns at once.
using TCreatePause = std::function<void(std::chrono::milliseconds)>;
/// The token of one discount-procedure call.
using TTokenSource = std::function<QString()>;

/// The link and edition settings one run works with, read once so that a settings change during the
/// run cannot give one document two set-ups.
struct TCreateRunSettings {
    QString Station;
    QString StockCode;
    QString OpID;
    QString OpDepartID;
    QString VersionSerial;
    QString ERPVersion;
    bool IsLowVersion = false;

    /// The settings as they stand, read again first when they were never loaded; raises without a
    /// station or an operator.
    static TCreateRunSettings Take();
    /// Editions "U" and "X" (never the low version): exclusive codes, line money, the discount procedure.
    bool IsUX() const;
    bool Is(const char* ASerial) const { return !IsLowVersion && VersionSerial == QLatin1String(ASerial); }
};

/// The statements of one document, in order. Inserts of one table and column list that follow each
/// other become multi-row inserts, so a document costs the same commands whatever its line count.
class TStatementList {
public:
    void Insert(const QString& ATable, const QStringList& AColumns, const TSqlParams& AValues);
    void Add(const QString& ASql, const TSqlParams& AValues);
    void Append(const TStatementList& AOther);
    bool IsEmpty() const { return m_parts.isEmpty(); }
    /// Calls AVisit for every row the inserts write, in order, with its table and columns.
    void VisitInserts(
        const std::function<void(const QString&, const QStringList&, const TSqlParams&)>& AVisit) const;
    /// The statements, each insert split where the engine's parameter limit or 1000 rows would be passed.
    /// A value equal to NumberMark is written as ANumberRef when that is given, else bound as ANumber;
    /// with neither it raises.
    QList<TSqlBatchItem> Items(const SqlDialect& ADialect, const QString& ANumberRef = {},
                               const QString& ANumber = {}) const;
    /// The value that stands for the document's number until the writing command draws it.
    static const QString& NumberMark();

private:
    struct TPart {
        QString Table; ///< empty: Sql holds a plain statement
        QStringList Columns;
        QList<TSqlParams> Rows;
        QString Sql;
    };
    QList<TPart> m_parts;
};

/// One document while it is built, inside its transaction.
struct TCreateDocument {
    soci::session& Session;
    const SqlDialect& Dialect;
    Dataset& Header;              ///< the claimed header as it now stands (one row)
    Dataset& Lines;               ///< its lines as they now stand, in the kind's order
    QString TableID;              ///< trimmed key
    QString Number;               ///< the ERP document number (DrawNumber), or NumberMark until it is written
    TStatementList ERP;           ///< header first, then its lines
    TStatementList Local;         ///< local statements (link row, number write-back)
    bool NumberInCommand = false; ///< the number is drawn by the command that writes the statements
    TCustomerConn* Conn = nullptr; ///< the pooled connection of Session
};

/// The shared run of every document creator: each document in a transaction of its own, claimed first,
/// built from its rows as they stand after the claim, created once ever.
class TCutomerCreateTable : public TCreateTableBase {
public:
    TCutomerCreateTable(Dataset& AMainDataSet, Dataset& ADetailDataSet, TADOConnection* AConn,
                        TProgressDisplay* AProgressBar);
    ~TCutomerCreateTable() override;

    /// Fills the run's OpDepartID from the operator's department when it is blank, and OpDepartID with it.
    QString GetOpDeptID() override;
    bool DoCreateTable() override;

    /// The storage the book goes into (the receiving storage); StockCode when the ERP names none.
    virtual QString GetStockValue(const QString& ABookID);
    /// The storage the book last left; StockCode when the ERP names none.
    QString GetOutStockValue(const QString& ABookID);
    /// ATableType followed by the ERP's next exclusive code for the numeric code.
    QString GetExceCode(const QString& ATableType, const QString& ACode);

    /// Replaces the wait before each exclusive code.
    void SetPause(TCreatePause APause) { m_pause = std::move(APause); }
    /// The pause before each exclusive code (10 ms; 0: none).
    void SetCodePause(std::chrono::milliseconds APause) { m_codePause = APause; }
    /// Replaces the source of discount-procedure tokens (random numbers for "U", GUIDs for "X").
    void SetTokenSource(TTokenSource ASource) { m_tokens = std::move(ASource); }

    const TCreateRunSettings& Settings() const { return m_settings; }
    /// The command that claims and reads the document of the kind (ClaimReadCommand).
    TSqlBatchItem DocumentClaimCommand(const SqlDialect& ADialect, const QString& ATableID,
                                       const QString& ANow) const {
        return ClaimReadCommand(ADialect, ATableID, ANow, CreatedNoSql(), LineOrder());
    }

protected:
    /// Error-log caption of the kind ("生成本地批销单", ...).
    virtual QString Caption() const = 0;
    /// Kind argument of the numbering (0 orders, 1 allots and purchase returns, 2 client returns).
    virtual int NumberKind() const = 0;
    /// The ORDER BY list of the lines when they are read again.
    virtual QString LineOrder() const = 0;
    /// SQL over the header alias "h" giving the ERP number of the document's existing ERP document.
    virtual QString CreatedNoSql() const = 0;
    /// Run-wide look-ups, read once from the caller's datasets before the first document.
    virtual void PrepareRun() {}
    /// Draws the number and queues the document's statements.
    virtual void BuildDocument(TCreateDocument& ADoc) = 0;

    /// The document's number as its statements take it: drawn now on the document's session, or, where
    /// the road allows, NumberMark, drawn by the command that writes the document.
    QString DrawNumber(TCreateDocument& ADoc);
    /// The session of the document being built (look-ups missed by the run's prefetch use it).
    soci::session* Session() const { return m_session; }
    QString Token(bool AGuid) const;
    /// Waits the pause before an exclusive code.
    void CodePause() const;
    /// Reads the storage of each book in one statement per parameter-limit chunk.
    void PrefetchStock(bool AOut, const QStringList& ABookIDs);
    /// The distinct trimmed non-blank values of a column of a dataset.
    static QStringList Distinct(Dataset& AData, const QString& AField);
    /// ":i0, :i1, ..." for the values, appended to AParams.
    static QString InList(const QStringList& AValues, TSqlParams& AParams);
    /// Opens the query once per chunk of AValues ("%1" stands for the IN list); the rows of all chunks.
    std::unique_ptr<Dataset> OpenInChunks(const QString& ASql, const TSqlParams& AFixed,
                                          const QStringList& AValues,
                                          soci::session* ASession = nullptr) const;
    /// Appends the rows to AInto (same columns), or makes them AInto when that has no columns yet.
    static void MergeRows(std::unique_ptr<Dataset>& AInto, std::unique_ptr<Dataset> ARows);
    /// The clients' salespeople: C_ID, o_id and the salesperson's D_ID, sorted by C_ID.
    std::unique_ptr<Dataset> OpenSalers(const QStringList& AClients, soci::session* ASession = nullptr) const;
    /// The salesperson and department of the client; false when it has none.
    bool ClientSaler(Dataset& ASalers, const QString& AClient, QString& ASaler, QString& ADepartment);
    /// A discount text as a value; 1 when it is not one.
    static Money DiscountNumber(const QString& AText);
    /// The money rounded to cents, halves away from zero.
    static Money Round2(Money AValue);
    /// A numeric column of the row: 0 when null or blank; raises EConvertError for a value that is no
    /// number, which must never become 0.
    static Money Number(Dataset& AData, const QString& AField);
    /// The bound form of a value: whole numbers as integers, others as their exact decimal text, which
    /// both engines convert exactly into numeric and money columns (a double would not).
    static QVariant Bound(Money AValue);
    /// The whole part of a quantity, towards zero.
    static qint64 Whole(Money AValue) { return AValue.Units() / Money::Scale; }
    static QString Text(Dataset& AData, const QString& AField);

    QString m_now; ///< the run's creation time

private:
    bool CreateDocument(const QString& ATableID);
    /// Logs why the document's ERP rows may not be written and keeps the reason with it where its table
    /// has room for one; the caller has rolled its transaction back.
    void RefuseDocument(soci::session& ASession, const SqlDialect& ADialect, const QString& ATableID,
                        const QStringList& AFaults);
    /// Runs the document's ERP and local statements, drawing its number with them where it is marked.
    void WriteDocument(TCreateDocument& ADoc);
    QString ReadStock(bool AOut, const QString& ABookID);

    TCreateRunSettings m_settings;
    TCreatePause m_pause;
    std::chrono::milliseconds m_codePause{10};
    TTokenSource m_tokens;
    soci::session* m_session = nullptr;
    QHash<QString, QString> m_inStock;
    QHash<QString, QString> m_outStock;
};

} // namespace tessaro::erp
